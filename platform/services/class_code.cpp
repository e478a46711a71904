/*
 * Derives a class's secrets from its group name and code, and uses one of them to seal datagrams.
 * classKeys stretches the code once and cuts the result into seal key, pin, room and place.
 * sealDatagram and sealValid then take the seal key: one appends the MAC that the other recomputes
 * and compares. randomSecret stands apart and derives nothing.
 */
#include "platform/services/class_code.h"

#include <QByteArray>
#include <QList>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QString>
#include <map>
#include <mutex>

#include "platform/services/janus_messages.h"

namespace saltlab::media {

namespace {

// Enough to slow a guesser; little enough for a join (about 50 ms here).
constexpr int kIterations = 20000;

// Most significant byte first whatever the machine's own order, so every peer reads the same
// number: six zero bytes, then 01 02, give 258.
uint64_t bigEndian64(const char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | uint8_t(p[i]);
  return v;
}

// Wraps the memory without copying it, so the result must not outlive the span's bytes.
QByteArray bytes(std::span<const uint8_t> s) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(s.data()), qsizetype(s.size()));
}

}  // namespace

ClassKeys classKeys(std::string_view group, std::string_view code) {
  // Results stay for the life of the process. The lock is held through the slow derivation, so a
  // second thread asking for the same pair waits and then finds it made.
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, ClassKeys> made;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(std::string(group), std::string(code));
  if (auto at = made.find(key); at != made.end()) return at->second;

  // The group name is the salt: one code in two groups gives unrelated keys.
  QByteArray salt = QByteArray("saltlab class code v1\0", 22) + QByteArray(group.data(), qsizetype(group.size()));
  // The 64 bytes are cut by position: 0 to 31 seal key, 32 to 47 pin, 48 to 55 room, 56 to 63
  // place.
  QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                          QByteArray(code.data(), qsizetype(code.size())), salt,
                                                          kIterations, 32 + 16 + 8 + 8);
  ClassKeys k;
  std::copy(derived.begin(), derived.begin() + 32, k.seal.begin());
  if (code.empty()) {
    k.room = roomOf(group);
  } else {
    k.pin = derived.mid(32, 16).toHex().toStdString();
    k.room = 1 + bigEndian64(derived.constData() + 48) % kMaxId;  // 1 .. 2^53 - 1
    k.place = bigEndian64(derived.constData() + 56) | 1;          // never 0
  }
  made.emplace(std::move(key), k);
  return k;
}

void sealDatagram(std::vector<uint8_t>& datagram, const std::array<uint8_t, 32>& key) {
  QByteArray mac = QMessageAuthenticationCode::hash(bytes(datagram), bytes(key), QCryptographicHash::Sha256);
  datagram.insert(datagram.end(), mac.begin(), mac.end());
}

bool sealValid(std::span<const uint8_t> datagram, const std::array<uint8_t, 32>& key) {
  // Without this, the unsigned subtraction below would wrap for a datagram shorter than a seal.
  if (datagram.size() < kSealSize) return false;
  auto body = datagram.first(datagram.size() - kSealSize);
  auto seal = datagram.last(kSealSize);
  QByteArray mac = QMessageAuthenticationCode::hash(bytes(body), bytes(key), QCryptographicHash::Sha256);
  if (size_t(mac.size()) != kSealSize) return false;
  uint8_t differ = 0;  // every byte looked at: the time says nothing of where they differ
  for (size_t i = 0; i < kSealSize; ++i) differ |= uint8_t(mac[qsizetype(i)]) ^ seal[i];
  return differ == 0;
}

std::string randomSecret() {
  QByteArray raw(24, 0);
  // Fills the 24 bytes as six 32-bit words; in hex they become 48 characters.
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                       reinterpret_cast<quint32*>(raw.data() + raw.size()));
  return raw.toHex().toStdString();
}

}  // namespace saltlab::media
