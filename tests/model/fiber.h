#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#if !defined(__x86_64__)
#include <ucontext.h>
#endif

namespace vortelin::model {

// A function that runs on a stack of its own, one step at a time: the
// caller resumes it, it yields back. On x86-64 a switch saves and loads
// only what a call must keep (no system call, as swapcontext makes); the
// address sanitizer is told of every switch of stacks.
class Fiber {
 public:
  explicit Fiber(std::function<void()> body);
  // REQUIRES: the function has returned (or never started).
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Runs the function until it yields or returns.
  void resume();
  // From inside the function: back to the caller of resume().
  void yield();
  bool finished() const { return finished_; }

  // The fiber's life on its own stack; not for callers.
  void run();

 private:
  void switchIn();
  void switchOut();

  std::function<void()> body_;
  std::unique_ptr<char[]> stack_;
  bool finished_ = false;
  const void* callerBottom_ = nullptr;
  std::size_t callerSize_ = 0;
#if defined(__x86_64__)
  void* stackPointer_ = nullptr;
  void* callerPointer_ = nullptr;
#else
  ucontext_t context_{};
  ucontext_t caller_{};
#endif
};

}  // namespace vortelin::model
