#!/usr/bin/env python3
"""Start-up time and peak memory of Kardia beside a bare Qt Quick window.

  bench/startup/run.py [BUILD_DIR] [--runs N]

Start-up: process start to the first frame of the first screen (the sign-in
screen of a first run), kardia and the bare window alternating, N runs each.
Memory: the peak resident memory of the application showing a practice list
of 1,000 items served by a local kardia-server, beside the bare window.
Later starts: from process start to the first frame and to that list on the
Practice tab, for that user's next start with the server up and with it down
(the list from the snapshot), N runs each, alternating.
Runs under its own Xvfb when no display is set.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def first_frame_ms(command, env):
    start = time.monotonic()
    with subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as process:
        for line in process.stdout:
            if line.strip() == "first frame":
                elapsed = (time.monotonic() - start) * 1000
                break
        else:
            raise SystemExit(f"{command[0]} ended without drawing a frame")
        process.wait(timeout=30)
    return elapsed


def peak_memory_kb(command, env):
    output = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            timeout=300).stdout
    for line in output.splitlines():
        if line.startswith("peak memory:"):
            return int(line.split()[2])
    raise SystemExit(f"{command[0]} printed no peak memory")


def later_start_ms(command, env):
    output = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=120).stdout
    for line in output.splitlines():
        if line.startswith("first frame:"):
            frame, listed = (float(part.split()[-2]) for part in line.split(":", 1)[1].split(","))
            return frame, listed
    raise SystemExit(f"{command[0]} start printed no times:\n" + "\n".join(output.splitlines()[-5:]))


def later_starts(memory, server_data, env, runs):
    server = subprocess.Popen([memory, "serve", server_data], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        url = server.stdout.readline().split(" ", 1)[1].strip()
        # The server's own log follows: read on, or a full pipe stalls it.
        threading.Thread(target=server.stdout.read, daemon=True).start()
        online_env = dict(env, KARDIA_API_URL=url)
        times = {"server up": [], "server down": []}
        for _ in range(runs):
            times["server up"].append(later_start_ms([memory, "start"], online_env))
            times["server down"].append(later_start_ms([memory, "start"], env))
    finally:
        server.stdin.close()
        server.wait(timeout=30)
    for name, runs_of in times.items():
        frame = statistics.median(t[0] for t in runs_of)
        listed = statistics.median(t[1] for t in runs_of)
        print(f"later start, {name} ({runs} runs, medians): first frame {frame:.0f} ms, "
              f"list of 1,000 on screen {listed:.0f} ms ({listed - frame:.0f} ms after the first frame)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()

    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, *sys.argv])

    build = os.path.abspath(args.build_dir)
    kardia = os.path.join(build, "app", "kardia")
    bare = os.path.join(build, "bench", "startup", "bare-window")
    memory = os.path.join(build, "bench", "practice", "practice_list_memory")

    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(scratch, "data"),
                   XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                   KARDIA_API_URL="http://127.0.0.1:9/", KARDIA_REPORT_FIRST_FRAME="quit")
        first_frame_ms([bare, "startup"], env)  # warm the file cache
        first_frame_ms([kardia], env)
        app_times, bare_times = [], []
        for _ in range(args.runs):
            bare_times.append(first_frame_ms([bare, "startup"], env))
            shutil.rmtree(env["XDG_DATA_HOME"], ignore_errors=True)  # every run a first run
            app_times.append(first_frame_ms([kardia], env))
        app_ms, bare_ms = statistics.median(app_times), statistics.median(bare_times)
        print(f"start-up to first frame ({args.runs} runs each, medians): "
              f"kardia {app_ms:.0f} ms, bare window {bare_ms:.0f} ms, ratio {app_ms / bare_ms:.2f}")

        server_data = os.path.join(scratch, "server")
        subprocess.run([memory, "seed", server_data], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app_kb = peak_memory_kb([memory, "show", server_data], env)
        bare_kb = peak_memory_kb([bare, "memory"], env)
        print(f"peak memory: kardia showing 1,000 practice items {app_kb / 1024:.1f} MiB, "
              f"bare window {bare_kb / 1024:.1f} MiB, ratio {app_kb / bare_kb:.2f}")
        env.pop("KARDIA_REPORT_FIRST_FRAME")  # these starts go on to the list
        later_starts(memory, server_data, env, args.runs)


if __name__ == "__main__":
    main()
