#pragma once

#include <string>
#include <vector>

#include "host/env.h"

namespace vortelin::testing {

// Keeps every note, with its priority.
class FakeStandardError : public StandardError {
 public:
  struct Note {
    NotePriority priority;
    std::string text;
  };
  std::vector<Note> notes;
  // The lines written without the program's name.
  std::vector<Note> lines;
  bool screen = false;
  bool journal = false;
  void note(NotePriority priority, std::string_view text) override {
    notes.push_back(Note{priority, std::string(text)});
  }
  void line(NotePriority priority, std::string_view text) override {
    lines.push_back(Note{priority, std::string(text)});
  }
  bool showsScreen() const override { return screen; }
  bool isJournalStream() const override { return journal; }
};

}  // namespace vortelin::testing
