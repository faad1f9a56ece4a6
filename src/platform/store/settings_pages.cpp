/*
 * Assembles a SQLite database image from the main file plus the committed frames of its
 * write-ahead log, then serves it in two ways. Read settles on a page size, lays the log over the
 * file's pages and leaves a page-aligned image with a usable header in bytes. OpenInMemory hands a
 * copy of that image to SQLite for queries. ScanRows parses the b-tree pages itself, page by page,
 * so damage on one page does not hide the rows on the others. Both work from the image Read filled
 * in and give nothing when Empty holds.
 */
#include "platform/store/settings_pages_impl.h"

#include <cstring>
#include <limits>
#include <fstream>
#include <map>
#include <vector>

namespace pf::settings_file {

namespace {

// 256 MiB. ReadFile's 65536-byte chunks divide this evenly, so reading a longer file ends exactly
// here.
constexpr size_t kReadLimit = 256u << 20;
const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// A file that cannot be opened gives an empty string, which Read handles like an empty file or an
// absent log.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string out;
  char buf[65536];
  while (in && out.size() < kReadLimit) {
    // The read that meets the end of the file sets the fail state but still delivers bytes; gcount
    // reports them, so they are appended before the loop tests the stream again.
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

// A power of two has a single set bit, so clearing the lowest one leaves 0: 4096 & 4095 is 0,
// while 4608 & 4607 is not.
bool ValidPageSize(uint32_t n) { return n >= 512 && n <= 65536 && (n & (n - 1)) == 0; }

// The WAL checksum: pairs of 32-bit words in the byte order the log's magic names.
void WalChecksum(bool bigEndian, const char* data, size_t n, uint32_t& s0, uint32_t& s1) {
  // s0 and s1 arrive holding the sums so far and are carried on, which chains every frame to the
  // header and to all frames before it. The unsigned additions wrap on purpose.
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
  // Starts at the second page, because page 1 has the 100-byte file header in front of its b-tree
  // header, and samples at most 63 pages.
  for (size_t at = size; at + size <= file.size() && at < size_t(size) * 64; at += size) {
    uint8_t type = uint8_t(file[at]);
    if (type != 0x02 && type != 0x05 && type != 0x0A && type != 0x0D) continue;
    uint32_t cells = Be16(file, at + 3);
    uint32_t content = Be16(file, at + 5);
    // A stored 0 stands for 65536, which does not fit in the 16-bit field.
    if (content == 0) content = 65536;
    // The cell content area must begin after the 8-byte header and the 2-byte cell pointers, and
    // inside the page. That rejects sizes that are too small: a 4096-byte page whose content
    // starts at 3000 fails for candidates 512, 1024 and 2048.
    if (cells <= size / 4 && content <= size && content >= 8 + 2 * cells) ++score;
  }
  return score;
}

// A generic header for a file whose first 100 bytes are gone: the fixed fields every file of
// this store has, the page size found, and the page count the file's length gives.
void RebuildHeader(std::string& bytes, uint32_t pageSize) {
  std::memcpy(bytes.data(), kMagic, 16);
  // The field has 16 bits, so 65536 is written as 1; Read decodes it the same way.
  Put16(bytes, 16, pageSize == 65536 ? 1 : pageSize);
  bytes[18] = 1;
  bytes[19] = 1;
  bytes[20] = 0;
  bytes[21] = 64;
  bytes[22] = 32;
  bytes[23] = 32;
  // This change counter equals the value written at offset 92. SQLite believes the page count at
  // offset 28 only when the two agree.
  Put32(bytes, 24, 1);
  Put32(bytes, 28, static_cast<uint32_t>(bytes.size() / pageSize));
  // Offsets 32 and 36 describe the free list. With the real header lost there is no list to point
  // to, so it is written as empty.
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
  // The log's magic differs only in its lowest bit, which selects the checksum byte order, so that
  // bit is masked off here and read later.
  const bool walHeaderOk = wal.size() >= 32 && (Be32(wal, 0) & ~1u) == 0x377f0682u && ValidPageSize(Be32(wal, 8));

  const bool headerOk = file.size() >= 100 && std::memcmp(file.data(), kMagic, 16) == 0;
  uint32_t pageSize = 0;
  if (headerOk) {
    pageSize = Be16(file, 16) == 1 ? 65536 : Be16(file, 16);
    if (!ValidPageSize(pageSize)) pageSize = 0;
  }
  // The sources are tried in order of trustworthiness: the file header, the log header, then a
  // guess from page contents.
  if (pageSize == 0 && walHeaderOk) pageSize = Be32(wal, 8);
  if (pageSize == 0) {
    int best = 0;
    for (uint32_t size = 512; size <= 65536; size *= 2) {
      int score = PageLikeness(file, size);
      // Strictly greater, so on equal scores the smaller size is kept.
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
  // Only whole pages are taken. A file of 10000 bytes with 4096-byte pages gives pages 1 and 2,
  // and the last 1808 bytes are left out.
  for (uint32_t n = 0; (size_t(n) + 1) * pageSize <= file.size(); ++n)
    pages[n + 1] = file.substr(size_t(n) * pageSize, pageSize);
  uint32_t dbPages = static_cast<uint32_t>(pages.size());

  if (walHeaderOk && Be32(wal, 8) == pageSize) {
    const bool bigEndian = (Be32(wal, 0) & 1u) != 0;
    uint32_t s0 = 0, s1 = 0;
    // The header's checksum covers its first 24 bytes and is stored in the next 8. The resulting
    // s0 and s1 then seed the first frame's checksum, so they must not be reset before the loop.
    WalChecksum(bigEndian, wal.data(), 24, s0, s1);
    if (s0 == Be32(wal, 24) && s1 == Be32(wal, 28)) {
      const uint32_t salt1 = Be32(wal, 16), salt2 = Be32(wal, 20);
      // A frame is a 24-byte header followed by one full page.
      const size_t frame = 24 + size_t(pageSize);
      std::map<uint32_t, std::string> uncommitted;
      size_t at = 32;
      for (; at + frame <= wal.size(); at += frame) {
        if (Be32(wal, at + 8) != salt1 || Be32(wal, at + 12) != salt2) break;  // an older log's frames
        // Only the first 8 bytes of the frame header (page number and commit size) are summed,
        // then the page; the salts and the stored checksum are not.
        WalChecksum(bigEndian, wal.data() + at, 8, s0, s1);
        WalChecksum(bigEndian, wal.data() + at + 24, pageSize, s0, s1);
        if (s0 != Be32(wal, at + 16) || s1 != Be32(wal, at + 20) || Be32(wal, at) == 0) break;
        // Frames wait here until their transaction commits. A page written twice in one
        // transaction keeps its later copy, and whatever is still waiting when the loop ends is
        // discarded.
        uncommitted[Be32(wal, at)] = wal.substr(at + 24, pageSize);
        // A nonzero size marks a commit frame and gives the database's length in pages after it. A
        // commit saying 12 makes dbPages 12 even if the file held 15, so pages 13 to 15 stay out
        // of the image.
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

  // Pages the header promises that the file no longer has (a truncated store).
  if (headerOk && out.walCommits == 0) {
    // After a commit the length comes from the log, so the header's count matters only without
    // one. A header promising 40 pages over a file with 37 whole ones gives 3 missing.
    uint32_t promised = Be32(file, 28);
    if (promised > dbPages && promised < (1u << 24)) out.pagesMissing = static_cast<int>(promised - dbPages);
  }
  out.bytes.reserve(size_t(dbPages) * pageSize);
  for (uint32_t n = 1; n <= dbPages; ++n) {
    auto it = pages.find(n);
    // Page n must start at (n - 1) * pageSize, so a page found in neither the file nor the log is
    // filled with zeros instead of being skipped.
    if (it != pages.end()) out.bytes += it->second;
    else out.bytes.append(pageSize, '\0');
  }
  // Page sizes start at 512, so this happens only when there are no pages at all; clearing bytes
  // makes Empty true.
  if (out.bytes.size() < 100) {
    out.bytes.clear();
    return out;
  }
  // Tests the assembled page 1, not the file's: a good copy from the log can replace a destroyed
  // header, and then nothing needs rebuilding.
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

// Returns a handle the caller must close, or null. Each failure path closes the connection,
// because sqlite3_open_v2 may leave a handle to release even when it fails.
sqlite3* SettingsPages::OpenInMemory() const {
  if (Empty()) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // Must come from SQLite's own allocator: FREEONCLOSE makes SQLite free the buffer and RESIZEABLE
  // lets it reallocate it.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) {
    sqlite3_close(db);
    return nullptr;
  }
  std::memcpy(copy, bytes.data(), bytes.size());
  int rc = sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                               static_cast<sqlite3_int64>(bytes.size()),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  // The buffer is not freed here, because with FREEONCLOSE sqlite3_deserialize releases it even
  // when it fails.
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace pf::settings_file

namespace pf::settings_file {

namespace {

// A varint at `at` (1-9 bytes, big-endian groups of 7 bits); false when it runs past `end`.
bool Varint(const std::string& b, size_t& at, size_t end, uint64_t& v) {
  v = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= end) return false;
    uint8_t c = uint8_t(b[at++]);
    // The ninth byte gives all 8 bits and has no continuation flag: 8 * 7 + 8 makes 64. For
    // shorter values, 0x81 0x00 reads as 128.
    if (i == 8) {
      v = (v << 8) | c;
      return true;
    }
    v = (v << 7) | (c & 0x7f);
    if (!(c & 0x80)) return true;
  }
  return true;
}

// Bytes a value takes in the record body for its serial type. From 12 up, even types are blobs and
// odd ones text, with the length folded in: type 19 is (19 - 12) / 2 = 3 bytes of text.
size_t ContentSize(uint64_t type) {
  static const size_t sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
  if (type < 10) return sizes[type];
  if (type >= 12) return static_cast<size_t>((type - 12) / 2);
  return SIZE_MAX;  // 10, 11: reserved
}

// Expects a type that passed IsInt. The first byte is sign-extended and the rest shifted in, so FF
// 38 with type 2 gives -200. Types 8 and 9 are the constants 0 and 1 and have no bytes to read.
int64_t IntValue(const char* p, uint64_t type) {
  if (type == 8) return 0;
  if (type == 9) return 1;
  size_t n = ContentSize(type);
  int64_t v = static_cast<int8_t>(p[0]);
  for (size_t i = 1; i < n; ++i) v = (v << 8) | uint8_t(p[i]);
  return v;
}

bool IsInt(uint64_t t) { return (t >= 1 && t <= 6) || t == 8 || t == 9; }
bool IsText(uint64_t t) { return t >= 13 && (t & 1); }

// A settings row from a record (key, kind, ivalue, fvalue, svalue), by the rules DecodeRow reads
// a row from SQLite with. False when the record is not of this table's shape.
bool RowFromRecord(const std::string& rec, Row& row) {
  size_t at = 0;
  uint64_t headerSize = 0;
  // The header size counts its own varint, so five columns need at least 6 bytes.
  if (!Varint(rec, at, rec.size(), headerSize) || headerSize < 6 || headerSize > rec.size()) return false;
  uint64_t types[5];
  for (auto& t : types)
    if (!Varint(rec, at, static_cast<size_t>(headerSize), t)) return false;
  // The five types must fill the header exactly; a record with more columns stops short of
  // headerSize and is refused.
  if (at != headerSize) return false;
  size_t total = static_cast<size_t>(headerSize);
  size_t offsets[5];
  for (int i = 0; i < 5; ++i) {
    size_t n = ContentSize(types[i]);
    if (n == SIZE_MAX) return false;
    // Values follow the header in column order. Key "vol", kind 1 and value 80 can be stored as 06
    // 13 09 01 00 00, the three letters, then 50: the key is at 6, kind takes no bytes at 9, the
    // value is at 9, and the total is 10.
    offsets[i] = total;
    total += n;
  }
  if (total != rec.size() || !IsText(types[0]) || !IsInt(types[1])) return false;
  const int64_t kind = IntValue(rec.data() + offsets[1], types[1]);
  row = Row{};
  row.entry.key = rec.substr(offsets[0], ContentSize(types[0]));
  if (row.entry.key.empty() || !SettingsPages::PlausibleText(row.entry.key)) return false;
  switch (kind) {
    case 1: {
      if (!IsInt(types[2]) || types[3] != 0 || types[4] != 0) return false;
      int64_t v = IntValue(rec.data() + offsets[2], types[2]);
      if (v < INT32_MIN || v > INT32_MAX) return false;
      row.entry.kind = SettingsStore::Kind::Int;
      row.entry.intValue = static_cast<int32_t>(v);
      return true;
    }
    case 2: {
      if (types[2] != 0 || types[4] != 0) return false;
      row.entry.kind = SettingsStore::Kind::Float;
      // A null fvalue stands for NaN, since SQLite stores a NaN as NULL.
      if (types[3] == 0) {
        row.entry.floatValue = std::numeric_limits<float>::quiet_NaN();
      } else if (types[3] == 7) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | uint8_t(rec[offsets[3] + size_t(i)]);
        double d;
        std::memcpy(&d, &bits, 8);
        row.entry.floatValue = static_cast<float>(d);
      } else if (IsInt(types[3])) {
        row.entry.floatValue = static_cast<float>(IntValue(rec.data() + offsets[3], types[3]));
      } else {
        return false;
      }
      return true;
    }
    case 3:
      // Text, an empty blob (type 12) and null are all accepted; the last two have no content and
      // give an empty string.
      if (types[2] != 0 || types[3] != 0 || !(IsText(types[4]) || types[4] == 12 || types[4] == 0)) return false;
      row.entry.kind = SettingsStore::Kind::String;
      row.entry.stringValue = rec.substr(offsets[4], ContentSize(types[4]));
      return SettingsPages::PlausibleText(row.entry.stringValue);
    default:
      return false;
  }
}

}  // namespace

bool SettingsPages::PlausibleText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = uint8_t(text[i]);
    if (c == 0) return false;
    // The lead byte gives the sequence length, and 0 means it cannot start a character. C3 A9
    // passes as two bytes; C3 41 fails because 41 is not a continuation byte.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((uint8_t(text[i + k]) & 0xc0) != 0x80) return false;
    i += n;
  }
  return true;
}

SettingsPages::Scan SettingsPages::ScanRows() const {
  Scan out;
  if (Empty()) return out;
  // Usable bytes per page: header byte 20 says how many at the end of each page are reserved.
  const size_t U = pageSize - (headerRebuilt ? 0 : uint8_t(bytes[20]));
  const size_t pages = bytes.size() / pageSize;
  // Index b-tree payload limits (the table is WITHOUT ROWID).
  const size_t maxLocal = (U - 12) * 64 / 255 - 23;
  // For U = 4096 the limits come to maxLocal 1002 and minLocal 489.
  const size_t minLocal = (U - 12) * 32 / 255 - 23;
  auto page = [&](size_t n) { return size_t(n - 1) * pageSize; };

  // Pages on the free list hold stale copies: only used when nothing newer is found.
  std::vector<bool> isFree(pages + 1, false);
  if (!headerRebuilt) {
    uint32_t trunk = Be32(bytes, 32);
    // A trunk page holds the next trunk's number, a leaf count and then the leaf numbers. The
    // guard ends the walk if damaged links form a loop.
    for (int guard = 0; trunk != 0 && trunk <= pages && guard < 100000; ++guard) {
      isFree[trunk] = true;
      const size_t t = page(trunk);
      uint32_t leaves = Be32(bytes, t + 4);
      for (uint32_t i = 0; i < leaves && 8 + 4 * size_t(i) + 4 <= U; ++i) {
        uint32_t leaf = Be32(bytes, t + 8 + 4 * size_t(i));
        // A leaf number of 0 only marks the unused slot 0, because pages are numbered from 1.
        if (leaf <= pages) isFree[leaf] = true;
      }
      trunk = Be32(bytes, t);
    }
  }

  // The record of the cell whose payload size starts at `at` on page `n`, following overflow pages.
  auto cellRecord = [&](size_t n, size_t at, std::string& rec, size_t& cellEnd) {
    const size_t base = page(n), end = base + U;
    uint64_t payload = 0;
    if (!Varint(bytes, at, end, payload) || payload == 0 || payload > (1u << 28)) return false;
    size_t local = payload;
    if (payload > maxLocal) {
      // Splits a large payload so that the last overflow page is full where possible. With U =
      // 4096, a payload of 5000 gives k = 489 + 4511 % 4092 = 908, which is kept here, leaving
      // exactly 4092 for one overflow page. A payload of 3000 gives k = 3000, above maxLocal, so
      // 489 bytes stay.
      size_t k = minLocal + (payload - minLocal) % (U - 4);
      local = k <= maxLocal ? k : minLocal;
    }
    if (at + local + (local < payload ? 4 : 0) > end) return false;
    rec.assign(bytes, at, local);
    // The end of the cell on this page only, including the overflow pointer added below; the
    // offset-by-offset search uses it to step over the cell.
    cellEnd = at + local;
    if (local < payload) {
      uint32_t next = Be32(bytes, at + local);
      cellEnd += 4;
      for (int guard = 0; rec.size() < payload && guard < 100000; ++guard) {
        if (next == 0 || next > pages) return false;
        const size_t o = page(next);
        size_t take = std::min<size_t>(U - 4, payload - rec.size());
        rec.append(bytes, o + 4, take);
        next = Be32(bytes, o);
      }
    }
    return rec.size() == payload;
  };

  struct Found {
    Row row;
    bool inUse;
  };
  std::map<std::string, Found> found;
  // Rows on free pages are stale or deleted (a deleted key must not come back): never kept.
  auto keep = [&](Row&& r, bool inUse) {
    if (!inUse) return;
    // The key is copied before r is moved from. A key met again on a later page replaces the
    // earlier row.
    std::string key = r.entry.key;
    found[key] = Found{std::move(r), inUse};
  };

  for (size_t n = 1; n <= pages; ++n) {
    const size_t base = page(n);
    const size_t h = base + (n == 1 ? 100 : 0);
    const uint8_t type = uint8_t(bytes[h]);
    const bool inUse = !isFree[n];
    const bool index = type == 0x0A || type == 0x02;
    // Interior pages (0x02) have a 4-byte right-child pointer at the end of their header, and each
    // of their cells starts with a 4-byte child pointer. In a WITHOUT ROWID table interior cells
    // hold rows too, so both kinds are read.
    const size_t headerLen = type == 0x02 ? 12 : 8;
    uint32_t cells = index ? Be16(bytes, h + 3) : 0;
    // Each cell needs at least 6 bytes, a 2-byte pointer and 4 bytes of content, so a larger count
    // means the header is damaged.
    const bool headerOk = index && cells <= (U - headerLen) / 6;
    std::vector<bool> parsedAt(U, false);
    long long parsed = 0;
    if (headerOk) {
      for (uint32_t c = 0; c < cells; ++c) {
        size_t ptr = Be16(bytes, h + headerLen + 2 * size_t(c));
        if (ptr < headerLen || ptr >= U) continue;
        size_t at = base + ptr + (type == 0x02 ? 4 : 0);
        std::string rec;
        size_t cellEnd = 0;
        Row r;
        if (at < base + U && cellRecord(n, at, rec, cellEnd) && RowFromRecord(rec, r)) {
          parsedAt[ptr] = true;
          ++parsed;
          keep(std::move(r), inUse);
        }
      }
    }
    if (headerOk && parsed == cells) {
      if (inUse && type == 0x0A) out.rowsHeld += cells;
      if (inUse && type == 0x02) out.rowsHeld += cells;
      continue;
    }
    // Cell pointers or the page header damaged: any offset may start a cell of this table.
    // Table pages (the schema) and overflow pages are not where rows live.
    if (!index && (type == 0x0D || type == 0x05)) continue;
    long long brute = 0;
    for (size_t off = (n == 1 ? 100 : 0); off + 4 < U; ++off) {
      if (parsedAt[off]) continue;
      std::string rec;
      size_t cellEnd = 0;
      Row r;
      if (cellRecord(n, base + off, rec, cellEnd) && RowFromRecord(rec, r)) {
        ++brute;
        keep(std::move(r), inUse);
        // The loop's ++off then lands on the first byte after this cell.
        off = cellEnd - base - 1;
      }
    }
    if (!inUse) continue;
    if (headerOk) {
      out.rowsHeld += cells;
      // Clamped at 0, because the search can find more cells than the header counts. On a leaf
      // page claiming 40 cells, with 35 read by pointer and 3 by search, 2 are lost.
      out.rowsLost += std::max<long long>(0, cells - parsed - brute);
    } else if (brute > 0) {
      out.rowsHeld += brute;
    } else if (type != 0 || Be32(bytes, base) > pages) {
      // Not an overflow or empty page either: a page whose rows cannot be counted.
      ++out.pagesUnreadable;
    }
  }
  // These pages were not put into bytes, so the loop above has not counted them.
  out.pagesUnreadable += pagesMissing;
  // The map is ordered, so rows come out sorted by key.
  for (auto& [k, f] : found) out.rows.push_back(std::move(f.row));
  return out;
}

}  // namespace pf::settings_file
