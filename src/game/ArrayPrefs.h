#pragma once
// Booleans and arrays of booleans or ints kept in the settings store, in the byte records the
// game has always written (Base64 of: type code, then the data, little-endian).
#include <string>
#include <vector>

class ArrayPrefs {
 public:
  // Element type codes, byte 0 of every array record. Only Int32 and Bool are written.
  enum class ArrayType : unsigned char {
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
  };

  static bool SetBoolArray(const std::string& key, const std::vector<bool>& flags);
  // Empty when missing or unreadable (unreadable ones are logged).
  static std::vector<bool> GetBoolArray(const std::string& key);
  // defaultSize copies of defaultValue when the key is missing; writes nothing.
  static std::vector<bool> GetBoolArray(const std::string& key, bool defaultValue, int defaultSize);

  static bool SetIntArray(const std::string& key, const std::vector<int>& values);
  static std::vector<int> GetIntArray(const std::string& key);
  static std::vector<int> GetIntArray(const std::string& key, int defaultValue, int defaultSize);

  // Stored as the int 1 or 0; only a stored 1 reads as true.
  static bool SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key);
  static bool GetBool(const std::string& key, bool defaultValue);

  // A count above this in a bool record is treated as damage rather than allocated.
  static constexpr int kMaxBoolArrayCount = 1 << 20;
};
