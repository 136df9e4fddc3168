# kardia_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [AUDIO] [SESSION_BUS])
# A Qt Test executable registered with ctest. Each test gets its own data
# folder (XDG_DATA_HOME) and runs offscreen so it never touches the user's files.
# AUDIO: the test runs inside an audio rig of its own (tests/support/audio-rig:
# PulseAudio with a null speaker and a pipe microphone), links kardia_audio_rig
# and carries the label "audio".
# SESSION_BUS: the test runs on a private session bus (dbus-run-session).
function(kardia_add_test)
  cmake_parse_arguments(T "AUDIO;SESSION_BUS" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  set(rig)
  if(T_AUDIO)
    set(rig ${CMAKE_SOURCE_DIR}/tests/support/audio-rig run)
    list(APPEND T_LIBS kardia_audio_rig)
    list(APPEND T_LABELS audio)
  endif()
  if(T_SESSION_BUS)
    # A session bus of the test's own, ended with it.
    list(PREPEND rig dbus-run-session --)
  endif()
  qt_add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  if(kardia_app IN_LIST T_LIBS)
    target_precompile_headers(${T_NAME} REUSE_FROM kardia_app)
  elseif(kardia_server IN_LIST T_LIBS)
    target_precompile_headers(${T_NAME} REUSE_FROM kardia_server)
  endif()
  # A test's source includes its own moc output: the generated
  # mocs_compilation.cpp is empty and needs no precompiled header.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(data_home ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.data)
  # Every run starts like a first run: an empty data folder.
  add_test(NAME ${T_NAME}
           COMMAND sh -c "rm -rf \"$1\" && shift && exec \"$@\"" sh ${data_home} ${rig} $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${data_home};KARDIA_TEST_DATA_HOME=${data_home};${T_ENV}")
endfunction()
