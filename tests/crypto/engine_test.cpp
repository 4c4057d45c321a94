// Behaviour shared by both file engines: formats, round trips, naming,
// overwriting and events.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine_fixture.h"
#include "platform/fs.h"
#include "reference_cipher.h"

namespace vaultine::test {
namespace {

template <typename Format>
using BothEngines = EngineTest<Format>;
TYPED_TEST_SUITE(BothEngines, EngineFormats);

// Each size sits on a boundary that matters. Blocks are 100000 bytes long, and only the first size
// % 65536 bytes of each block are enciphered. So 65535 enciphers every byte, 65536 enciphers none,
// 65537 enciphers one, and 170000 enciphers 34464 bytes of its first block and 4464 of its
// 70000-byte second block.
TYPED_TEST(BothEngines, RoundTripsEverySizeInTheExactFormat) {
  const std::size_t sizes[] = {0, 1, 65535, 65536, 65537, 100000, 170000, 300001};
  for (std::size_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    // The seed is taken from the size, so each size gets different data that is the same on every
    // run.
    const std::string data = randomBytes(size, static_cast<unsigned>(size));
    // The name has a space and is stored in the header. Decrypting must give it back unchanged.
    const std::string in = this->dir / "plain file.bin";
    writeFile(in, data);
    const std::string enc = this->dir / ("enc" + std::to_string(size) + ".vlt");
    this->log.clear();
    this->crypt(in, enc);
    ASSERT_EQ(this->log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
    // The engine's output must match the byte-by-byte reference encrypter for the same password,
    // tir, stored name and verification text of this format.
    EXPECT_TRUE(bytesEqual(
        readFile(enc),
        referenceEncrypt("secret", TypeParam::tir(), "plain file.bin", TypeParam::verif(), data)));
    // One progress per block plus one for the final empty read.
    const std::size_t blocks = (size + 99999) / 100000;
    // For 170000 there are two blocks, so three progress events are expected. For 0 there are no
    // blocks, so only the one event for the final empty read.
    ASSERT_EQ(this->log.progress.size(), blocks + 1);
    // While encrypting, the first member of each progress pair is the data size, not the header
    // size.
    EXPECT_EQ(this->log.progress.front().first, static_cast<int32_t>(size));
    EXPECT_EQ(this->log.progress.back(), this->log.progress[blocks]);
    // At the end the second member has reached the whole data size: every byte was counted.
    EXPECT_EQ(this->log.progress.back().second, static_cast<int32_t>(size));

    // Each size gets its own folder, with a trailing slash. Decryption takes the output name from
    // the header, so only the folder of the output path is used.
    const std::string outDir = this->dir / ("out" + std::to_string(size) + "/");
    // The folder must not exist yet, so that no earlier output can trigger the overwrite rule.
    ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
    this->log.clear();
    this->decrypt(enc, outDir);
    ASSERT_EQ(this->log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
    // OutFile reports the folder joined to the stored name.
    EXPECT_EQ(this->engine->OutFile(), outDir + "plain file.bin");
    EXPECT_TRUE(bytesEqual(readFile(outDir + "plain file.bin"), data));
    // The header is whatever the file holds beyond the data. That is the three-digit name length
    // and the name, plus, for the verifying format, the five-digit length and the text.
    const auto header = static_cast<int32_t>(readFile(enc).size() - size);
    // While decrypting, progress counts the whole encrypted file, header included, from start to
    // end.
    EXPECT_EQ(this->log.progress.back(), std::make_pair(static_cast<int32_t>(size) + header,
                                                        static_cast<int32_t>(size) + header));
  }
}

// Uses runs of 'A' so that plain stretches and enciphered stretches can be told apart. The
// expected ranges follow the 100000-byte block and size % 65536 rule: 70000 % 65536 = 4464 for the
// second block of 170000.
TYPED_TEST(BothEngines, EnciphersOnlyTheFirstBytesOfEachBlock) {
  struct Case {
    std::size_t size;
    std::vector<std::pair<std::size_t, std::size_t>> ciphered;  // [from, to) of the data
  };
  const Case cases[] = {
      {65536, {}}, {100000, {{0, 34464}}}, {170000, {{0, 34464}, {100000, 104464}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const std::string data(c.size, 'A');
    writeFile(this->dir / "f", data);
    ::unlink((this->dir / "f.vlt").c_str());
    this->crypt(this->dir / "f", this->dir / "f.vlt");
    const std::string enc = readFile(this->dir / "f.vlt");
    // Only the last size bytes are data; everything before them is the header.
    const std::string body = enc.substr(enc.size() - c.size);
    // next marks the end of the last checked range. Every gap between enciphered ranges must still
    // be the plain bytes.
    std::size_t next = 0;
    for (auto [from, to] : c.ciphered) {
      EXPECT_TRUE(bytesEqual(body.substr(next, from - next), data.substr(next, from - next)));
      // A run of 'A' enciphered keeps almost no 'A'.
      EXPECT_LT(std::count(body.begin() + static_cast<long>(from),
                           body.begin() + static_cast<long>(to), 'A'),
                static_cast<long>((to - from) / 64));
      // The count bound allows fewer than (to − from) / 64 'A's, for example under 538 in 34464
      // bytes. Random bytes would hold about 135.
      next = to;
    }
    // Everything after the last enciphered range is copied unchanged.
    EXPECT_TRUE(bytesEqual(body.substr(next), data.substr(next)));
  }
}

TYPED_TEST(BothEngines, RestoresNamesWithSpacesAndNonAsciiLetters) {
  // UTF-8 bytes for accented Latin letters and for CJK characters. The stored name must keep them
  // exactly.
  const char* names[] = {"with some spaces.txt", "\xC3\xA9t\xC3\xA9 \xC3\xBC.txt",
                         "\xE6\x97\xA5\xE6\x9C\xAC.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string in = this->dir / name;
    writeFile(in, "content");
    this->crypt(in, this->dir / "n.vlt");
    // The original is deleted so decryption recreates it from the stored name instead of meeting
    // an existing file.
    ASSERT_TRUE(platform::deleteFile(in));
    this->decrypt(this->dir / "n.vlt", this->dir.path());
    EXPECT_EQ(readFile(in), "content");
    // Removes n.vlt so the next name's crypt does not fail on an existing output.
    ASSERT_TRUE(platform::deleteFile(this->dir / "n.vlt"));
  }
}

TYPED_TEST(BothEngines, WrongPasswordTouchesNothing) {
  writeFile(this->dir / "a.txt", "secret data");
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  const std::string encrypted = readFile(this->dir / "a.vlt");
  const std::string outDir = this->dir / "out/";
  ASSERT_EQ(::mkdir(outDir.c_str(), 0700), 0);
  // Passwords whose name-length field does not decode (found by trying).
  this->engine->setPassword("wrong");
  this->log.clear();
  this->decrypt(this->dir / "a.vlt", outDir);
  // A wrong password gives exactly these two events: no progress, no Error and no Success.
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"BadPassword", "Finish"}));
  EXPECT_EQ(this->engine->lastError(), crypto::EngineError::BadPassword);
  // The encrypted input is left byte for byte as it was.
  EXPECT_TRUE(bytesEqual(readFile(this->dir / "a.vlt"), encrypted));
  EXPECT_FALSE(platform::pathExists(outDir + "a.txt"));
}

TYPED_TEST(BothEngines, ExistingOutputIsKeptUnlessOverwriteIsOn) {
  writeFile(this->dir / "a.txt", "new content");
  // The old file is longer than the new one. A replacement that wrote into it without truncating
  // would leave its tail visible.
  writeFile(this->dir / "a.vlt", "old content that is longer than the new one will be");
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"Error", "Finish"}));
  EXPECT_EQ(this->engine->lastError(), crypto::EngineError::OutputExists);
  EXPECT_EQ(readFile(this->dir / "a.vlt"), "old content that is longer than the new one will be");

  this->log.clear();
  this->engine->setOverwrite(true);
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  // With Overwrite on, an OverWrite event comes before Success.
  EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"OverWrite", "Success", "Finish"}));
  EXPECT_TRUE(bytesEqual(
      readFile(this->dir / "a.vlt"),
      referenceEncrypt("secret", TypeParam::tir(), "a.txt", TypeParam::verif(), "new content")));

  // Decrypting over an existing plain file asks the same rule.
  this->engine->setOverwrite(false);
  this->log.clear();
  // a.txt still exists because DeleteFileIn is off. Decrypting into the same folder meets it and
  // is refused.
  this->decrypt(this->dir / "a.vlt", this->dir.path());
  EXPECT_EQ(this->log.events, (std::vector<std::string>{"Error", "Finish"}));
  EXPECT_EQ(readFile(this->dir / "a.txt"), "new content");
}

// With RenameOnCrypt on, the requested output name is ignored and a numbered "Vl" name is used.
// Vl1 and Vl2 are taken here, so Vl3 is expected.
TYPED_TEST(BothEngines, RenameOnCryptTakesTheFirstFreeNumber) {
  writeFile(this->dir / "a.txt", "x");
  writeFile(this->dir / "Vl1.vlt", "taken");
  writeFile(this->dir / "Vl2.vlt", "taken");
  this->engine->setRenameOnCrypt(true);
  this->crypt(this->dir / "a.txt", this->dir / "whatever.vlt");
  EXPECT_EQ(this->engine->OutFile(), this->dir / "Vl3.vlt");
  EXPECT_TRUE(platform::fileExists(this->dir / "Vl3.vlt"));
  EXPECT_FALSE(platform::fileExists(this->dir / "whatever.vlt"));
}

// When input and output are the same path, the output is written to "___.~--" in the same folder
// and then takes the input's place. OutFile reports that temporary, and it must not be left
// behind.
TYPED_TEST(BothEngines, SamePathReplacesTheFileInPlace) {
  const std::string path = this->dir / "doc.txt";
  writeFile(path, "in place");
  this->crypt(path, path);
  EXPECT_EQ(this->log.outcome(), (std::vector<std::string>{"Success", "Finish"}));
  EXPECT_EQ(this->engine->OutFile(), this->dir / "___.~--");
  EXPECT_FALSE(platform::pathExists(this->dir / "___.~--"));
  EXPECT_TRUE(bytesEqual(readFile(path), referenceEncrypt("secret", TypeParam::tir(), "doc.txt",
                                                          TypeParam::verif(), "in place")));

  // The stored name is the file's own name: decrypting takes the same route.
  this->decrypt(path, this->dir.path());
  // The same temporary serves for decryption, because the stored name leads back to the file being
  // read.
  EXPECT_EQ(this->engine->OutFile(), this->dir / "___.~--");
  EXPECT_EQ(readFile(path), "in place");
}

TYPED_TEST(BothEngines, DeleteFileInRemovesTheInputOnlyAfterSuccess) {
  writeFile(this->dir / "a.txt", "x");
  writeFile(this->dir / "a.vlt", "exists");
  this->engine->setDeleteFileIn(true);
  // This crypt fails, since a.vlt exists and Overwrite is off. The input must survive a failure.
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  EXPECT_TRUE(platform::fileExists(this->dir / "a.txt"));
  this->crypt(this->dir / "a.txt", this->dir / "b.vlt");
  // Only the successful crypt deletes its input.
  EXPECT_FALSE(platform::fileExists(this->dir / "a.txt"));
  this->decrypt(this->dir / "b.vlt", this->dir.path());
  EXPECT_EQ(readFile(this->dir / "a.txt"), "x");
  // DeleteFileIn also applies to decryption: b.vlt is gone once a.txt is restored.
  EXPECT_FALSE(platform::fileExists(this->dir / "b.vlt"));
}

TYPED_TEST(BothEngines, PasswordIsCutToTenThousandCharacters) {
  // 10001 characters go in, and only the first 10000 are kept.
  const std::string longPassword = std::string(10000, 'p') + "q";
  this->engine->setPassword(longPassword);
  EXPECT_EQ(this->engine->Password(), std::string(10000, 'p'));
  writeFile(this->dir / "a.txt", "long password");
  this->crypt(this->dir / "a.txt", this->dir / "a.vlt");
  ASSERT_TRUE(platform::deleteFile(this->dir / "a.txt"));
  // Decrypting with exactly 10000 'p' succeeds. This shows the cut password, not the full one, was
  // used to encrypt.
  this->engine->setPassword(std::string(10000, 'p'));
  this->decrypt(this->dir / "a.vlt", this->dir.path());
  EXPECT_EQ(readFile(this->dir / "a.txt"), "long password");
}

TEST(Formats, ShareTheNameFieldsAndDifferByTheVerification) {
  TempDir dir;
  const std::string data = randomBytes(5000, 1);
  writeFile(dir / "same.bin", data);
  crypto::TKVCrypt verifying;
  crypto::TKVCryptE plain;
  // Both engines are cast to the base pointer, so the initializer list has one element type.
  for (crypto::KVFileEngine* e : {static_cast<crypto::KVFileEngine*>(&verifying),
                                  static_cast<crypto::KVFileEngine*>(&plain)}) {
    e->setPassword("pw");
    e->setTir(kMainTir);
    // RenameOnCrypt is off so that the output names given below are used.
    e->setRenameOnCrypt(false);
    e->setInFile(dir / "same.bin");
  }
  verifying.setVerif(kMainVerif);
  verifying.setOutFile(dir / "v.vlt");
  verifying.Crypt();
  plain.setOutFile(dir / "e.vlt");
  plain.Crypt();
  const std::string v = readFile(dir / "v.vlt");
  const std::string e = readFile(dir / "e.vlt");
  const std::size_t n = std::string("same.bin").size();
  // Same password, tir and name give the same keystream. The first 3 + n bytes, "008" and
  // "same.bin" here, are identical in both formats.
  EXPECT_EQ(v.substr(0, 3 + n), e.substr(0, 3 + n));
  // The verifying format adds a five-digit length and the verification text.
  EXPECT_EQ(v.size() - e.size(), 5 + std::string(kMainVerif).size());
  // The data bytes differ because the verifying format used 5 + |verif| more keystream bytes
  // before reaching the data.
  EXPECT_NE(v.substr(v.size() - data.size()), e.substr(e.size() - data.size()));
}

TEST(Formats, VerifyingEngineRefusesAnotherVerifOrTir) {
  TempDir dir;
  writeFile(dir / "a.txt", "x");
  crypto::TKVCrypt engine;
  EventLog log;
  log.attach(engine);
  engine.setPassword("pw");
  engine.setTir(kMainTir);
  engine.setVerif(kMainVerif);
  engine.setRenameOnCrypt(false);
  engine.setInFile(dir / "a.txt");
  engine.setOutFile(dir / "a.vlt");
  engine.Crypt();
  ASSERT_TRUE(platform::deleteFile(dir / "a.txt"));
  // Variant 0 reads with another verification text, and variant 1 with another tir. Each must be
  // refused as a bad password.
  for (int variant = 0; variant < 2; ++variant) {
    crypto::TKVCrypt reader;
    EventLog readLog;
    readLog.attach(reader);
    reader.setPassword("pw");
    reader.setTir(variant == 0 ? kMainTir : 734196);
    reader.setVerif(variant == 0 ? "another text" : kMainVerif);
    reader.setInFile(dir / "a.vlt");
    // The output path only gives the folder; the name comes from the header. a.txt must therefore
    // not reappear.
    reader.setOutFile(dir / "a.vlt");
    reader.Decrypt();
    EXPECT_EQ(readLog.events, (std::vector<std::string>{"BadPassword", "Finish"}));
    EXPECT_FALSE(platform::fileExists(dir / "a.txt"));
  }
}

TEST(Engines, DefaultsAreThoseOfTheComponents) {
  crypto::TKVCrypt v;
  crypto::TKVCryptE e;
  for (crypto::KVFileEngine* engine :
       {static_cast<crypto::KVFileEngine*>(&v), static_cast<crypto::KVFileEngine*>(&e)}) {
    // Both engines share these defaults: password "qirex", tir 734196, Overwrite and DeleteFileIn
    // off, both renames on and Taille 0.
    EXPECT_EQ(engine->Password(), "qirex");
    EXPECT_EQ(engine->Tir(), 734196);
    EXPECT_FALSE(engine->Overwrite());
    EXPECT_FALSE(engine->DeleteFileIn());
    EXPECT_TRUE(engine->RenameOnCrypt());
    EXPECT_TRUE(engine->RenameOnDecrypt());
    EXPECT_EQ(engine->Taille(), 0);
  }
  EXPECT_EQ(v.Verif().size(), 20u);
  // The verification text is cut to 10000 bytes, like the password.
  v.setVerif(std::string(10001, 'v'));
  EXPECT_EQ(v.Verif().size(), 10000u);
}

}  // namespace
}  // namespace vaultine::test
