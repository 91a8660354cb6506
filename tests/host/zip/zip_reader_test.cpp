/*
 * Tests ZipReader against archives that ZipWriter makes in a temporary folder. The fixture's Make
 * writes an archive and Corrupt damages one stored byte in it, so a test can compare what went in
 * with what comes out, whole or streamed through a caller's buffer. Other tests stop a read from
 * the sink, open things that are no archives, and check that the writer leaves no file behind when
 * it is not closed or its close fails.
 */
#include "host/zip/zip_reader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "host/zip/zip_writer.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The empty braces become a default stream iterator, which marks the end of the input. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Computes the checksum with zlib directly, so the value the reader reports is compared with an
// independent one.
uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

class ZipReaderTest : public ::testing::Test {
 protected:
  // Builds the archive; a stored entry keeps its bytes readable in the file (for Corrupt).
  fs::path Make(const std::vector<std::pair<std::string, std::string>>& entries,
                ZipWriter::Method method = ZipWriter::Method::Default) {
    // The name is fixed, so a second Make in the same test would write to the same path. The
    // checks here are EXPECT because gtest's ASSERT macros need a function that returns void.
    const fs::path p = dir_.path() / "a.zip";
    std::string error;
    auto w = ZipWriter::Create(p.string(), &error);
    EXPECT_TRUE(w) << error;
    for (const auto& [name, body] : entries) EXPECT_TRUE(w->Add(name, body, &error, method));
    EXPECT_TRUE(w->Close(&error)) << error;
    return p;
  }
  // Flips one byte of the first place `needle` is stored in the file.
  void Corrupt(const fs::path& p, const std::string& needle) {
    // The needle must lie in the file as plain text, so the entry has to be written with
    // Method::Store; compressed data would normally not contain it.
    std::vector<uint8_t> bytes = FileBytes(p);
    std::string s(bytes.begin(), bytes.end());
    auto at = s.find(needle);
    ASSERT_NE(at, std::string::npos);
    // XOR with 0x20 changes a single bit and no length: 'b' (0x62) becomes 'B' (0x42). The
    // archive's structure stays valid and only the checksum can tell.
    s[at] ^= 0x20;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a reader opens it.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
  }

  test::TempDir dir_;
};

TEST_F(ZipReaderTest, ListsAndReadsWhatTheWriterWrote) {
  // One repeated letter compresses well, which the compressed_size check needs. At 300000 bytes it
  // also takes at least 74 pieces through the 4096-byte buffer below.
  const std::string big(300000, 'x');
  const fs::path p = Make(
      {{"d/", ""}, {"d/a.txt", "alpha"}, {"empty", ""}, {"big.bin", big}, {"d/a.txt", "replaced"}});
  std::string error;
  auto from_file = ZipReader::Open(p.string(), &error);
  auto from_memory = ZipReader::OpenMemory(FileBytes(p), &error);
  for (ZipReader* r : {from_file.get(), from_memory.get()}) {
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->Count(), 4u);  // the second "d/a.txt" replaced the first
    auto dir = r->Entry(*r->Find("d/"), &error);
    ASSERT_TRUE(dir);
    EXPECT_TRUE(dir->is_directory);
    auto big_info = r->Entry(*r->Find("big.bin"), &error);
    ASSERT_TRUE(big_info);
    EXPECT_FALSE(big_info->is_directory);
    EXPECT_EQ(big_info->size, big.size());
    EXPECT_LT(big_info->compressed_size, big.size());
    EXPECT_EQ(big_info->crc, Crc(big));
    EXPECT_FALSE(r->Find("missing"));

    std::vector<uint8_t> out;
    ASSERT_TRUE(r->ReadEntry(*r->Find("d/a.txt"), &out, &error)) << error;
    EXPECT_EQ(Text(out), "replaced");
    // The vector still holds "replaced" from the read before, so finding it empty shows that
    // ReadEntry discards old contents.
    ASSERT_TRUE(r->ReadEntry(*r->Find("empty"), &out, &error)) << error;
    EXPECT_TRUE(out.empty());

    // Streamed in pieces no larger than the buffer.
    std::vector<char> buffer(4096);
    std::string streamed;
    std::size_t largest = 0;
    EXPECT_EQ(r->StreamEntry(
                  *r->Find("big.bin"), buffer,
                  [&](const char* d, std::size_t n) {
                    streamed.append(d, n);
                    largest = std::max(largest, n);
                    return true;
                  },
                  &error),
              ZipReadStatus::Ok);
    EXPECT_EQ(streamed, big);
    EXPECT_LE(largest, buffer.size());
  }
}

// Bundles read exactly the stated size and never reached the end of the entry, so a damaged
// entry went unnoticed: every read now checks the CRC.
TEST_F(ZipReaderTest, DamagedEntryIsAReadErrorNotWrongBytes) {
  const fs::path p =
      Make({{"ok.txt", "fine"}, {"bad.txt", "MARKER-bytes-to-damage"}}, ZipWriter::Method::Store);
  Corrupt(p, "bytes-to-damage");
  std::string error;
  auto r = ZipReader::Open(p.string(), &error);
  ASSERT_TRUE(r) << error;
  std::vector<uint8_t> out;
  // Damage in one entry must not spoil the others: the archive still opens and "ok.txt" reads
  // correctly.
  EXPECT_TRUE(r->ReadEntry(*r->Find("ok.txt"), &out, &error));
  EXPECT_EQ(Text(out), "fine");
  error.clear();
  EXPECT_FALSE(r->ReadEntry(*r->Find("bad.txt"), &out, &error));
  // out held "fine" before the failed read, so neither old nor damaged bytes may remain.
  EXPECT_TRUE(out.empty());
  EXPECT_NE(error.find("CRC"), std::string::npos) << error;
  // The entry is 22 bytes, so an 8-byte buffer needs at least three pieces. The sink accepts each
  // piece, so the failure can only come from the reader.
  std::vector<char> buffer(8);
  EXPECT_EQ(r->StreamEntry(
                *r->Find("bad.txt"), buffer, [](const char*, std::size_t) { return true; }, &error),
            ZipReadStatus::ReadError);
}

TEST_F(ZipReaderTest, SinkCanStopTheRead) {
  const fs::path p = Make({{"a", std::string(10000, 'a')}});
  std::string error;
  auto r = ZipReader::Open(p.string(), &error);
  ASSERT_TRUE(r);
  std::vector<char> buffer(100);
  int calls = 0;
  // Reading all 10000 bytes through 100 would take at least 100 calls. The sink answers true for
  // calls 1 and 2 and false for call 3, and no fourth call may follow.
  EXPECT_EQ(r->StreamEntry(
                0, buffer, [&](const char*, std::size_t) { return ++calls < 3; }, &error),
            ZipReadStatus::SinkStopped);
  EXPECT_EQ(calls, 3);
}

TEST_F(ZipReaderTest, MissingOrBrokenArchivesAreRefusedWithAReason) {
  // The text starts with the signature of a zip's local file header but has no central directory,
  // so a check of the first bytes alone would not refuse it.
  dir_.Write("text.zip", "PK\x03\x04 not really an archive");
  for (const std::string name : {"none.zip", "text.zip"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(ZipReader::Open((dir_.path() / name).string(), &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(ZipReader::OpenMemory({'n', 'o'}, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ZipReaderTest, WriterLeavesNoFileWithoutCloseOrAfterAFailedOne) {
  const fs::path p = dir_.path() / "never.zip";
  std::string error;
  {
    // The inner scope destroys the writer without a Close, which must leave nothing at the path.
    auto w = ZipWriter::Create(p.string(), &error);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Add("a", "A", &error));
  }
  EXPECT_FALSE(fs::exists(p));
  const fs::path nowhere = dir_.path() / "no/such/dir/x.zip";
  auto w = ZipWriter::Create(nowhere.string(), &error);
  // The missing folder may be reported by Create or only by Close, and both are accepted. Clearing
  // error before Close ensures the reason found below comes from the call that failed.
  if (w) {
    ASSERT_TRUE(w->Add("a", "A", &error));
    error.clear();
    EXPECT_FALSE(w->Close(&error));
  }
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
}  // namespace orv::host
