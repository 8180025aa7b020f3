/*
 * Bundles fakes of the host's services into one Env, so that a test can set up and inspect each of
 * them directly.
 */
#pragma once

#include "host/env.h"
#include "host/testing/fake_clock.h"
#include "host/testing/fake_file_system.h"
#include "host/testing/fake_standard_error.h"
#include "host/testing/fake_standard_output.h"

namespace vortelin::testing {

class FakeKeyboard : public Keyboard {
 public:
  bool terminal = false;
  int waits = 0;
  bool isTerminal() const override { return terminal; }
  void waitForKey() override { ++waits; }
};

class FakeSignals : public Signals {
 public:
  // Tells the latest call only; the counters also grow on repeated calls, which PosixSignals
  // passes over.
  bool armed = false;
  int arms = 0;
  int disarms = 0;
  void arm() override {
    armed = true;
    ++arms;
  }
  void disarm() override {
    armed = false;
    ++disarms;
  }
};

// A whole host made of fakes, for tests of the run.
struct FakeEnv {
  FakeFileSystem files;
  FakeClock clock;
  FakeStandardOutput output;
  FakeKeyboard keyboard;
  FakeSignals signals;
  FakeStandardError errors;
  // Declared last because members are initialized in order: the fakes exist before it.
  Env env{files, clock, output, keyboard, signals, errors};
};

}  // namespace vortelin::testing
