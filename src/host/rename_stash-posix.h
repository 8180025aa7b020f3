#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/host_error.h"
#include "host/rename_calls-posix.h"
#include "host/unique_fd-posix.h"

namespace vortelin {

// Whether a link() refused with `error` says that the file system cannot
// give a file a second name (rather than that this one cannot be made).
bool linkUnsupported(int error);

// The names under which a file taken from `entry` is given back: the
// spellings of `entry` in mixed case (some of its first eleven letters in
// lower case, the others and the rest in upper case), at most 2046, which a
// lookup without regard to case takes for `entry` but which no mailer
// writes (one writes the name in upper case as the program spells it, or
// in lower case). `entry` itself when it has fewer than two letters.
std::vector<std::string> putBackNames(std::string_view entry);

// A private directory, ".vortelin" in a directory of packets, in which a
// rename that cannot use the host's no-replace primitive holds a file
// between its steps, and the lock (on the file "lock" in it) that admits
// one run at a time. A file held there was taken from the entry <entry> of
// the directory and is named
//
//     c<k>-<entry>       claimed: moved there, linked to no other name;
//     l<k>-<n>-<entry>   staged: it had <n> links when staged, so a count
//                        above <n> shows a name given to it since,
//
// <k> telling apart the files of one entry. Whoever holds the lock finds
// there only what a run that has ended (a killed one) left, and recover()
// puts that back.
class RenameStash {
 public:
  static constexpr char directoryName[] = ".vortelin";
  static constexpr char lockName[] = "lock";

  RenameStash(int directory, RenameCalls& calls);
  // Releases the lock; the stash goes when it holds nothing else.
  ~RenameStash();
  RenameStash(const RenameStash&) = delete;
  RenameStash& operator=(const RenameStash&) = delete;

  // Makes or opens the stash of the directory and waits for its lock.
  HostError open();
  // The stash, open as a directory (after open()).
  int descriptor() const { return stash_.get(); }

  // Puts back every file held in the stash: a staged one whose link count
  // shows another name merely loses its stash name; any other goes back as
  // putBack() gives it. What cannot be put back stays for the next run.
  void recover();

  // Names that no file in the stash has: for a file claimed from `entry`,
  // and for one staged with `links` links.
  std::string claimName(std::string_view entry);
  std::string stagedName(std::string_view entry, nlink_t links);

  // Drops the stash name `name` of a file staged with `links` links that
  // was just linked to `linked` in `directory`, once it is verified to
  // stand there (the same file under that name) or under any other name
  // (a link count above `links`). false, and the file is kept, otherwise.
  bool dropOnceElsewhere(const std::string& name, nlink_t links, int directory,
                         const char* linked);

  // Gives the stash's file `name`, staged with `links` links, back to the
  // directory under the first of putBackNames(entry) that is free: by a
  // link, after which the stash name goes as dropOnceElsewhere() says, or,
  // where links cannot be made, by a rename onto a name found free.
  // alreadyExists when every such name is taken; the file then stays in
  // the stash.
  HostError putBack(const std::string& name, std::string_view entry,
                    nlink_t links);

 private:
  bool stillStanding(int stash, int lock);
  std::string freeName(char stage, const std::string& rest);

  const int directory_;
  RenameCalls& calls_;
  UniqueFd stash_;
  UniqueFd lock_;
};

}  // namespace vortelin
