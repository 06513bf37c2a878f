// A return held open by one program, and the file as it was read.
//
// zafFileLock is an advisory lock file beside the return (".~lock.NAME#",
// the form office programs use): the program that holds the return keeps an
// exclusive flock on it for as long as the return is open and writes its
// process id, host and user into it. Another program that opens the same
// return finds the flock taken and learns who holds it; a lock file whose
// holder is gone (a program that crashed or was killed) carries no flock any
// more, so the next program takes it over without asking anybody. The lock
// file goes when the return is closed.
//
// zafFileStamp is what a file was when it was read or written (device,
// inode, size, modification time): a save compares the file on disk with it
// and asks before it overwrites a file that another program changed since.
#pragma once

#include <cstdint>
#include <string>

// What the file was when it was last read or written; an empty stamp (no
// path) matches everything.
struct zafFileStamp {
  std::string path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;

  // The file at the path as it is now; an empty stamp when it is not there.
  static zafFileStamp Of(const std::string& path);
  bool IsEmpty() const { return path.empty(); }
  // The same file, unchanged.
  bool SameAs(const zafFileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
  }
};

class zafFileLock {
 public:
  enum class Result {
    kHeld,         // this program holds the return
    kHeldElsewhere,  // another running program holds it
    kUnavailable,  // no lock can be made (a folder that cannot be written)
  };

  zafFileLock() = default;
  ~zafFileLock() { Release(); }
  zafFileLock(const zafFileLock&) = delete;
  zafFileLock& operator=(const zafFileLock&) = delete;

  // The lock file of a return: ".~lock.NAME#" in the return's folder.
  static std::string LockPathOf(const std::string& path);
  // Takes the lock of the return at path (releasing one held before). A
  // lock file whose holder is gone is taken over. With kHeldElsewhere the
  // holder's description ("process 1234 of user on host") is kept.
  Result Acquire(const std::string& path);
  // Removes the lock file and gives the flock back; nothing when none is
  // held.
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  // Takes over the lock the other one holds (releasing this one's first);
  // the other holds none afterwards.
  void TakeFrom(zafFileLock& other);
  // The return whose lock is held ("" when none).
  const std::string& GetPath() const { return m_path; }
  // After kHeldElsewhere: who holds it, as its lock file says.
  const std::string& GetHolder() const { return m_holder; }

 private:
  int m_fd = -1;
  std::string m_path;
  std::string m_lockPath;
  std::string m_holder;
};
