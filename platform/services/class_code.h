// A class code: what a teacher writes on the board so that only the class's
// pupils meet. Every secret of a class comes from its group name and code
// through one key derivation (PBKDF2 with HMAC-SHA-256, from the toolkit's
// cryptography), so every participant computes the same ones alone:
// - the key that seals each serverless datagram (HMAC-SHA-256 over the
//   whole datagram, checked before anything of it is read);
// - where the serverless group meets (multicast address and ports);
// - the classroom server's room number and the room's pin.
// The empty code is the open class of today: the group name alone gives the
// address and room, the room has no pin, and the sealing key is one anyone
// can compute (so open and coded classes speak the same datagrams).
// The derivation is part of the protocol: changing it splits old and new peers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/media_wire.h"

namespace saltlab::media {

inline constexpr size_t kMinCodeCharacters = 4;
inline constexpr size_t kMaxCodeCharacters = 32;

// What a pupil typed as the code the class uses: spaces around it dropped,
// letters of the basic Latin alphabet in lower case (a code copied from the
// board in other letters' case is the same code). Nothing when it is neither
// empty nor 4 to 32 characters long.
// (Plain text handling, here so that the lesson core needs no toolkit.)
inline std::optional<std::string> normalisedClassCode(std::string_view typed) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!typed.empty() && space(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && space(typed.back())) typed.remove_suffix(1);
  if (typed.empty()) return std::string();
  // Characters, not bytes: every byte but a UTF-8 continuation starts one.
  size_t characters = 0;
  for (char c : typed) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters < kMinCodeCharacters || characters > kMaxCodeCharacters) return std::nullopt;
  std::string out(typed);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct ClassKeys {
  std::array<uint8_t, 32> seal{};  // HMAC-SHA-256 key of the datagrams
  uint64_t place = 0;              // serverless: seeds the address and ports (0: by the name alone)
  uint64_t room = 0;               // server: the room
  std::string pin;                 // server: the room's pin ("" for the open class)
};

// The keys of `group` with `code` (already normalised). Slow on purpose
// (tens of milliseconds): a code is guessed only as fast as this runs.
ClassKeys classKeys(std::string_view group, std::string_view code);

// Appends the seal of `datagram` (all of it, as it stands) to it.
void sealDatagram(std::vector<uint8_t>& datagram, const std::array<uint8_t, 32>& key);
// Whether `datagram` ends with a valid seal of what comes before it (compared
// in constant time). The part before the seal is then safe to read.
bool sealValid(std::span<const uint8_t> datagram, const std::array<uint8_t, 32>& key);

// A secret no participant needs to know (a room's secret): random, from the
// system's source of randomness, as text.
std::string randomSecret();

}  // namespace saltlab::media
