#include "fiber.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define VORTELIN_FIBER_ASAN 1
#endif

#if defined(__x86_64__)
// Saves the registers a callee must keep and the floating-point control
// words on the current stack, stores its pointer in *save, and goes on
// from the stack at `load` as saved there.
extern "C" void vortelin_model_switch(void** save, void* load);
extern "C" void vortelin_model_fiber_main(void* fiber);
asm(R"(
  .text
  .globl vortelin_model_switch
  .type vortelin_model_switch, @function
vortelin_model_switch:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .size vortelin_model_switch, .-vortelin_model_switch

  .globl vortelin_model_trampoline
  .type vortelin_model_trampoline, @function
vortelin_model_trampoline:
  movq %r12, %rdi
  call vortelin_model_fiber_main@PLT
  ud2
  .size vortelin_model_trampoline, .-vortelin_model_trampoline
)");
extern "C" void vortelin_model_trampoline();

extern "C" void vortelin_model_fiber_main(void* fiber) {
  static_cast<vortelin::model::Fiber*>(fiber)->run();
}
#endif

namespace vortelin::model {
namespace {

// The product's calls nest a few frames deep; the sanitizer's frames are
// larger.
constexpr std::size_t kStackSize = 1 << 20;

void startSwitch(void** fakeStack, const void* bottom, std::size_t size) {
#ifdef VORTELIN_FIBER_ASAN
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#else
  (void)fakeStack, (void)bottom, (void)size;
#endif
}

void finishSwitch(void* fakeStack, const void** bottom, std::size_t* size) {
#ifdef VORTELIN_FIBER_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, bottom, size);
#else
  (void)fakeStack, (void)bottom, (void)size;
#endif
}

// Stacks of fibers gone, kept for the next ones: a new megabyte for every
// fiber costs more than the steps it runs.
std::vector<std::unique_ptr<char[]>>& spareStacks() {
  static std::vector<std::unique_ptr<char[]>> stacks;
  return stacks;
}

std::unique_ptr<char[]> newStack() {
  auto& spare = spareStacks();
  if (spare.empty()) return std::unique_ptr<char[]>(new char[kStackSize]);
  std::unique_ptr<char[]> stack = std::move(spare.back());
  spare.pop_back();
#ifdef VORTELIN_FIBER_ASAN
  // The frames the last fiber left on it when it switched out for good.
  ASAN_UNPOISON_MEMORY_REGION(stack.get(), kStackSize);
#endif
  return stack;
}

#if !defined(__x86_64__)
void contextMain(unsigned high, unsigned low) {
  reinterpret_cast<Fiber*>((static_cast<std::uintptr_t>(high) << 32) | low)
      ->run();
}
#endif

}  // namespace

Fiber::Fiber(std::function<void()> body)
    : body_(std::move(body)), stack_(newStack()) {
#if defined(__x86_64__)
  // The frame vortelin_model_switch loads first: control words, six
  // registers (r12 this fiber), then the return into the trampoline; the
  // stack 16-aligned once it has returned.
  auto top = reinterpret_cast<std::uintptr_t>(stack_.get() + kStackSize);
  top &= ~std::uintptr_t{15};
  auto* frame = reinterpret_cast<std::uint64_t*>(top - 80);
  std::memset(frame, 0, 80);
  const std::uint32_t mxcsr = 0x1f80, fpuControl = 0x037f;
  frame[0] = mxcsr | (std::uint64_t{fpuControl} << 32);
  frame[4] = reinterpret_cast<std::uintptr_t>(this);  // r12
  frame[7] = reinterpret_cast<std::uintptr_t>(&vortelin_model_trampoline);
  stackPointer_ = frame;
#else
  if (getcontext(&context_) != 0) std::abort();
  context_.uc_stack.ss_sp = stack_.get();
  context_.uc_stack.ss_size = kStackSize;
  context_.uc_link = nullptr;
  const auto self = reinterpret_cast<std::uintptr_t>(this);
  makecontext(&context_, reinterpret_cast<void (*)()>(&contextMain), 2,
              static_cast<unsigned>(self >> 32),
              static_cast<unsigned>(self & 0xffffffffu));
#endif
}

Fiber::~Fiber() { spareStacks().push_back(std::move(stack_)); }

void Fiber::switchIn() {
#if defined(__x86_64__)
  vortelin_model_switch(&callerPointer_, stackPointer_);
#else
  if (swapcontext(&caller_, &context_) != 0) std::abort();
#endif
}

void Fiber::switchOut() {
#if defined(__x86_64__)
  vortelin_model_switch(&stackPointer_, callerPointer_);
#else
  if (swapcontext(&context_, &caller_) != 0) std::abort();
#endif
}

void Fiber::run() {
  finishSwitch(nullptr, &callerBottom_, &callerSize_);
  body_();
  finished_ = true;
  // This stack is left for good: no fake stack to keep.
  startSwitch(nullptr, callerBottom_, callerSize_);
  switchOut();
  std::abort();  // never resumed once finished
}

void Fiber::resume() {
  void* fakeStack = nullptr;
  startSwitch(&fakeStack, stack_.get(), kStackSize);
  switchIn();
  finishSwitch(fakeStack, nullptr, nullptr);
}

void Fiber::yield() {
  void* fakeStack = nullptr;
  startSwitch(&fakeStack, callerBottom_, callerSize_);
  switchOut();
  finishSwitch(fakeStack, &callerBottom_, &callerSize_);
}

}  // namespace vortelin::model
