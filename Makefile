# The two commands of the README, and a few more.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: demo test setup configure build clean format screenshots

demo: build
	$(BUILD)/bin/harmolith render $(BUILD)/bin/demo.mid -o demo.wav --replace

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

setup:
	scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

screenshots: build
	cmake --build $(BUILD) --target screenshots

format:
	find platform objects audio engine sampleops demobank uikit hx hxed cli tests bench fuzz \
	  -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)

PREFIX ?= /usr/local
.PHONY: install
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
