#pragma once
// A shared library opened on first use (dlopen), so runs that never need it do not pay for
// loading it and everything it depends on. A missing library is logged once and reported as
// unavailable; callers then do without.
#include <mutex>
#include <string>
#include <vector>

namespace pf {

class SharedLibrary {
 public:
  // `names`: sonames tried in order (e.g. {"libcurl.so.4", "libcurl-gnutls.so.4"}); `what` names
  // the service in the log line ("web requests").
  SharedLibrary(std::vector<std::string> names, std::string what);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Opens the library on the first call (thread-safe); true when it and every symbol asked for
  // with Bind were found.
  bool Load();
  const std::string& Error() const { return error_; }

  // Resolves `symbol` into `fn` during Load; call before the first Load.
  template <typename Fn>
  void Bind(Fn& fn, const char* symbol) {
    binds_.push_back({reinterpret_cast<void**>(&fn), symbol});
  }

 private:
  struct BindSlot {
    void** slot;
    const char* symbol;
  };
  void Open();

  std::vector<std::string> names_;
  std::string what_;
  std::vector<BindSlot> binds_;
  std::once_flag once_;
  void* handle_ = nullptr;
  bool ok_ = false;
  std::string error_;
};

}  // namespace pf
