# The two commands of the README.
.PHONY: run test build package

run:
	scripts/run

test:
	scripts/test

build:
	scripts/setup
	scripts/build

# kardia_<version>_amd64.deb and kardia-server_<version>_amd64.deb in build/packages/.
package:
	scripts/setup
	scripts/build kardia kardia-server kardia_icons kardia_package_docs
	cd build && cpack -G DEB
