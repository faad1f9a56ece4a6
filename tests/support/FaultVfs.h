#pragma once
// An SQLite file layer over the real one that can refuse to write (as a full disk or a dying
// device does) and can call a hook before each write (to kill the process at a chosen write).
// Installed as the default, it is what every connection opened afterwards goes through.
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <functional>

namespace pf::test {

class FaultVfs {
 public:
  // While set, writes, syncs, truncations and shared-memory maps fail with this code.
  static inline std::atomic<int> failWith{0};
  // Called before every write to a database or log file (not the -shm).
  static inline std::function<void()> beforeWrite;

  static void Install() {
    if (installed_) return;
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "pf_fault";
    vfs_.szOsFile = static_cast<int>(sizeof(Shim)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.xOpen = Open;
    sqlite3_vfs_register(&vfs_, 1);
    installed_ = true;
  }
  static void Uninstall() {
    if (!installed_) return;
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
    installed_ = false;
    failWith = 0;
    beforeWrite = nullptr;
  }

 private:
  struct Shim {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<Shim*>(f)->real; }
  static int Fail() { return failWith.load(); }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<Shim*>(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    std::memset(shim->real, 0, static_cast<size_t>(real_->szOsFile));
    int rc = real_->xOpen(real_, name, shim->real, flags, outFlags);
    shim->base.pMethods = rc == SQLITE_OK && shim->real->pMethods ? &kMethods : nullptr;
    return rc;
  }

  static int Close(sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); }
  static int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return R(f)->pMethods->xRead(R(f), b, n, o); }
  static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (beforeWrite) beforeWrite();
    if (int rc = Fail()) return rc;
    return R(f)->pMethods->xWrite(R(f), b, n, o);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 n) {
    if (int rc = Fail()) return rc;
    return R(f)->pMethods->xTruncate(R(f), n);
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (int rc = Fail()) return rc;
    return R(f)->pMethods->xSync(R(f), flags);
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* n) { return R(f)->pMethods->xFileSize(R(f), n); }
  static int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
  static int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
  static int CheckLock(sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); }
  static int FileControl(sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); }
  static int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
  static int DeviceChars(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
  static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    if (Fail()) return SQLITE_IOERR_SHMSIZE;
    return R(f)->pMethods->xShmMap(R(f), page, size, extend, p);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
  static int ShmUnmap(sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); }

  // Version 2: no memory-mapped reads, so every write passes through Write.
  static inline const sqlite3_io_methods kMethods = {
      2,       Close,    Read,     Write,     Truncate,   Sync,      FileSize,   Lock,    Unlock,
      CheckLock, FileControl, SectorSize, DeviceChars, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr};
  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline bool installed_ = false;
};

}  // namespace pf::test
