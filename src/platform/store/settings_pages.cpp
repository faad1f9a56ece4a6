#include "platform/store/settings_pages_impl.h"

#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace pf::settings_file {

namespace {

constexpr size_t kReadLimit = 256u << 20;
const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string out;
  char buf[65536];
  while (in && out.size() < kReadLimit) {
    in.read(buf, sizeof buf);
    out.append(buf, static_cast<size_t>(in.gcount()));
  }
  return out;
}

uint32_t Be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint32_t Be16(const std::string& b, size_t at) { return (uint32_t(uint8_t(b[at])) << 8) | uint32_t(uint8_t(b[at + 1])); }
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xff);
}
void Put16(std::string& b, size_t at, uint32_t v) {
  b[at] = char((v >> 8) & 0xff);
  b[at + 1] = char(v & 0xff);
}

bool ValidPageSize(uint32_t n) { return n >= 512 && n <= 65536 && (n & (n - 1)) == 0; }

// The WAL checksum: pairs of 32-bit words in the byte order the log's magic names.
void WalChecksum(bool bigEndian, const char* data, size_t n, uint32_t& s0, uint32_t& s1) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint32_t x0, x1;
    std::memcpy(&x0, data + i, 4);
    std::memcpy(&x1, data + i + 4, 4);
    if (bigEndian) {
      x0 = __builtin_bswap32(x0);
      x1 = __builtin_bswap32(x1);
    }
    s0 += x0 + s1;
    s1 += x1 + s0;
  }
}

// How much the bytes at each multiple of `size` look like b-tree page headers.
int PageLikeness(const std::string& file, uint32_t size) {
  int score = 0;
  for (size_t at = size; at + size <= file.size() && at < size_t(size) * 64; at += size) {
    uint8_t type = uint8_t(file[at]);
    if (type != 0x02 && type != 0x05 && type != 0x0A && type != 0x0D) continue;
    uint32_t cells = Be16(file, at + 3);
    uint32_t content = Be16(file, at + 5);
    if (content == 0) content = 65536;
    if (cells <= size / 4 && content <= size && content >= 8 + 2 * cells) ++score;
  }
  return score;
}

// A generic header for a file whose first 100 bytes are gone: the fixed fields every file of
// this store has, the page size found, and the page count the file's length gives.
void RebuildHeader(std::string& bytes, uint32_t pageSize) {
  std::memcpy(bytes.data(), kMagic, 16);
  Put16(bytes, 16, pageSize == 65536 ? 1 : pageSize);
  bytes[18] = 1;
  bytes[19] = 1;
  bytes[20] = 0;
  bytes[21] = 64;
  bytes[22] = 32;
  bytes[23] = 32;
  Put32(bytes, 24, 1);
  Put32(bytes, 28, static_cast<uint32_t>(bytes.size() / pageSize));
  Put32(bytes, 32, 0);
  Put32(bytes, 36, 0);
  Put32(bytes, 40, 1);
  Put32(bytes, 44, 4);
  Put32(bytes, 48, 0);
  Put32(bytes, 52, 0);
  Put32(bytes, 56, 1);
  Put32(bytes, 60, 1);
  Put32(bytes, 64, 0);
  Put32(bytes, 68, 0);
  std::memset(bytes.data() + 72, 0, 20);
  Put32(bytes, 92, 1);
  Put32(bytes, 96, SQLITE_VERSION_NUMBER);
}

}  // namespace

SettingsPages SettingsPages::Read(const std::string& path) {
  SettingsPages out;
  std::string file = ReadFile(path);
  std::string wal = ReadFile(path + "-wal");
  const bool walHeaderOk = wal.size() >= 32 && (Be32(wal, 0) & ~1u) == 0x377f0682u && ValidPageSize(Be32(wal, 8));

  const bool headerOk = file.size() >= 100 && std::memcmp(file.data(), kMagic, 16) == 0;
  uint32_t pageSize = 0;
  if (headerOk) {
    pageSize = Be16(file, 16) == 1 ? 65536 : Be16(file, 16);
    if (!ValidPageSize(pageSize)) pageSize = 0;
  }
  if (pageSize == 0 && walHeaderOk) pageSize = Be32(wal, 8);
  if (pageSize == 0) {
    int best = 0;
    for (uint32_t size = 512; size <= 65536; size *= 2) {
      int score = PageLikeness(file, size);
      if (score > best) {
        best = score;
        pageSize = size;
      }
    }
    // A one-page file has no second page to measure: SQLite's default size.
    if (pageSize == 0 && file.size() >= 4096 && file.size() % 4096 == 0) pageSize = 4096;
  }
  if (pageSize == 0) return out;
  out.pageSize = pageSize;

  std::map<uint32_t, std::string> pages;
  for (uint32_t n = 0; (size_t(n) + 1) * pageSize <= file.size(); ++n)
    pages[n + 1] = file.substr(size_t(n) * pageSize, pageSize);
  uint32_t dbPages = static_cast<uint32_t>(pages.size());

  if (walHeaderOk && Be32(wal, 8) == pageSize) {
    const bool bigEndian = (Be32(wal, 0) & 1u) != 0;
    uint32_t s0 = 0, s1 = 0;
    WalChecksum(bigEndian, wal.data(), 24, s0, s1);
    if (s0 == Be32(wal, 24) && s1 == Be32(wal, 28)) {
      const uint32_t salt1 = Be32(wal, 16), salt2 = Be32(wal, 20);
      const size_t frame = 24 + size_t(pageSize);
      std::map<uint32_t, std::string> uncommitted;
      size_t at = 32;
      for (; at + frame <= wal.size(); at += frame) {
        if (Be32(wal, at + 8) != salt1 || Be32(wal, at + 12) != salt2) break;  // an older log's frames
        WalChecksum(bigEndian, wal.data() + at, 8, s0, s1);
        WalChecksum(bigEndian, wal.data() + at + 24, pageSize, s0, s1);
        if (s0 != Be32(wal, at + 16) || s1 != Be32(wal, at + 20) || Be32(wal, at) == 0) break;
        uncommitted[Be32(wal, at)] = wal.substr(at + 24, pageSize);
        if (uint32_t size = Be32(wal, at + 4); size != 0) {
          for (auto& [n, p] : uncommitted) pages[n] = std::move(p);
          uncommitted.clear();
          dbPages = size;
          ++out.walCommits;
        }
      }
      // Where reading stopped, a crash leaves at most an unfinished transaction; a commit of
      // this log further on means a frame in between was damaged and those commits are cut off.
      for (; at + frame <= wal.size(); at += frame)
        if (Be32(wal, at + 8) == salt1 && Be32(wal, at + 12) == salt2 && Be32(wal, at + 4) != 0)
          ++out.walCommitsDropped;
      out.walDamaged = out.walCommitsDropped > 0;
    }
  }

  out.bytes.reserve(size_t(dbPages) * pageSize);
  for (uint32_t n = 1; n <= dbPages; ++n) {
    auto it = pages.find(n);
    if (it != pages.end()) out.bytes += it->second;
    else out.bytes.append(pageSize, '\0');
  }
  if (out.bytes.size() < 100) {
    out.bytes.clear();
    return out;
  }
  if (std::memcmp(out.bytes.data(), kMagic, 16) != 0 || Be16(out.bytes, 16) != (pageSize == 65536 ? 1 : pageSize)) {
    RebuildHeader(out.bytes, pageSize);
    out.headerRebuilt = true;
  } else {
    // The copy is read as a plain file, never through a log.
    out.bytes[18] = 1;
    out.bytes[19] = 1;
    Put32(out.bytes, 28, dbPages);
  }
  return out;
}

sqlite3* SettingsPages::OpenInMemory() const {
  if (Empty()) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) {
    sqlite3_close(db);
    return nullptr;
  }
  std::memcpy(copy, bytes.data(), bytes.size());
  int rc = sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                               static_cast<sqlite3_int64>(bytes.size()),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace pf::settings_file
