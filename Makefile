# The front door: make, make run, make test, make sanitize, make bench,
# make install, make uninstall, make package, make examples, make screenshots, make fuzz.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure run test unit e2e sanitize bench install uninstall package examples screenshots fuzz clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

deps:
	@bash tools/ensure-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# The program runs in ./databases, which the first run fills with the examples.
# Only the program is built, not the tests.
run: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target vrt
	@sh tools/first-run.sh examples databases
	cd databases && "$(abspath $(BUILD))/vrt"

test: all
	cd $(BUILD) && ctest --output-on-failure --timeout 300

unit: all
	cd $(BUILD) && ctest --output-on-failure -L unit

e2e: all
	cd $(BUILD) && ctest --output-on-failure -L e2e

sanitize: $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -L unit

$(SANITIZE_BUILD)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRT_SANITIZE=ON

bench: $(BENCH_BUILD)/build.ninja
	@bash tools/ensure-deps.sh bench
	cmake --build $(BENCH_BUILD)
	bash bench/run.sh $(BENCH_BUILD)

$(BENCH_BUILD)/build.ninja: | deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRT_BENCH=ON

# The programs, stripped, and their manual pages under $(DESTDIR)$(PREFIX).
# Uninstall takes away what the last install put there, as the build's
# install manifest lists it; give it the same DESTDIR.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P tools/uninstall.cmake

# A Debian package in $(BUILD), with the README, the copyright, the changelog
# and the examples under /usr/share/doc/vrt.
package: all
	cd $(BUILD) && cpack -G DEB

# Writes examples/ anew from tools/MakeExamples.cpp.
examples: all
	$(BUILD)/vrt-make-examples examples

# docs/menu.png, docs/editor.png and docs/viewer.png: vrt in xterm, 80 x 25,
# the same bytes in every run while the program draws the same.
screenshots: $(BUILD)/build.ninja
	bash tools/screenshots.sh $(BUILD)

# The fuzz targets under libFuzzer with AddressSanitizer and UBSan, each for
# FUZZ_SECONDS (all of fuzz/corpus, or the FUZZ_TARGETS named); what they find
# goes to $(FUZZ_BUILD)/fuzz/corpus and $(FUZZ_BUILD)/fuzz/artifacts.
fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --target vrt-fuzzers
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The libraries are built for coverage too, so that libFuzzer sees their branches.
$(FUZZ_BUILD)/build.ninja:
	@bash tools/ensure-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVRT_SANITIZE=ON -DVRT_FUZZ=ON \
	  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
