#pragma once

#include <string>
#include <vector>

#include "host/standard_error.h"

namespace vortelin::testing {

// Keeps every note, with its priority.
class FakeStandardError : public StandardError {
 public:
  struct Note {
    NotePriority priority;
    std::string text;
  };
  std::vector<Note> notes;
  void note(NotePriority priority, std::string_view text) override {
    notes.push_back(Note{priority, std::string(text)});
  }
};

}  // namespace vortelin::testing
