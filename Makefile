# The two commands of the README.
.PHONY: run test build

run:
	scripts/run

test:
	scripts/test

build:
	scripts/setup
	scripts/build
