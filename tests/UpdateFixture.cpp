// The update check's fixture and its helpers.
#include "UpdateFixture.h"

#include <fcntl.h>

#include <filesystem>

#include "platform/os/HttpClient.h"
#include "update/SignedUpdater.h"

namespace fs = std::filesystem;

namespace update_test {

// Reads the six fields as written, then shifts year and month to the offsets std::tm uses, so
// "2026-03-01 12:00:00" gives tm_year 126 and tm_mon 2. mktime reads the result as local time. A
// failed ASSERT_EQ here only returns from this function, so callers see the failure but carry on.
void SetFileTime(const std::string& path, const std::string& local, long nanoseconds) {
  std::tm tm{};
  ASSERT_EQ(sscanf(local.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                   &tm.tm_min, &tm.tm_sec), 6);
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // -1 lets mktime decide whether daylight saving applies at that moment instead of forcing it on
  // or off.
  tm.tm_isdst = -1;
  // The first entry is the access time, which UTIME_OMIT leaves untouched; the second is the
  // modification time, set to the parsed second plus the given nanoseconds.
  timespec times[2] = {{0, UTIME_OMIT}, {mktime(&tm), nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string ProgramPage(const std::string& published) { return "[Tamiro]\r\nDateTime=" + published + "\r\n"; }

std::string UpdaterPage(const std::string& published, const std::string& signature) {
  std::string page = "[chis]\r\nUpdate_DateTime=" + published + "\r\n";
  if (!signature.empty()) page += "Update_Signature=" + signature + "\r\n";
  return page;
}

std::string Base64(const unsigned char* bytes, std::size_t length) {
  // sodium_base64_ENCODED_LEN counts the terminating zero that sodium_bin2base64 writes, so the
  // buffer is one byte longer than the text it holds.
  std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

KeyPair::KeyPair() {
  // sodium_init returns 1 when the library is already initialised, so ">= 0" lets every fixture
  // that builds a key pair pass; only -1 fails.
  EXPECT_GE(sodium_init(), 0);
  crypto_sign_keypair(pk.data(), sk.data());
}

std::string KeyPair::PublicBase64() const { return Base64(pk.data(), pk.size()); }

// A detached signature made with the secret half only, encoded with Base64 so it can sit in a page
// line.
std::string KeyPair::SignBytesOnly(const std::string& bytes) const {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       sk.data());
  return Base64(signature.data(), signature.size());
}

// Unlike SignBytesOnly, this signs the message UpdaterSignedMessage builds from the release date
// text and the bytes. When ReleaseDateText gives no text, "?" is used in its place.
std::string KeyPair::Sign(const std::string& bytes, const std::string& date) const {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  EXPECT_EQ(sscanf(date.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec), 6) << date;
  return SignBytesOnly(UpdaterSignedMessage(ReleaseDateText(y, mo, d, h, mi, sec).value_or("?"), bytes));
}

}  // namespace update_test

using namespace update_test;

void UpdateTest::SetUp() {
  TamiroTest::SetUp();  // the update check's settings go back with the rest when the test ends
  // The server has to exist before its address and CA file can be handed to the update check's
  // settings below.
  server_ = NewServer();
  UpdateServerAddress() = server_->Address();
  UpdateCaFile() = server_->CaFile();
  // The check is given the public half of this test's own key pair, so signatures from
  // release_.Sign match it and those from any other key pair do not.
  UpdatePublicKey() = release_.PublicBase64();
  // The check compares this file as the running program, so its name is the page's section.
  UpdateProgramFile() = ProgramDir() + "Tamiro";
  WriteBytes(ProgramDir() + "Tamiro", "program");
  // This time sits half an hour before kUpdaterDate, so an updater page carrying that date is
  // newer than the program.
  SetFileTime(ProgramDir() + "Tamiro", "2026-03-01 12:00:00");
  fs::create_directories(ProgramDir() + "Update");
  StartAt("2026-03-02 08:15:30");
}

void UpdateTest::TearDown() {
  // The test's server goes away before the base fixture's teardown runs.
  server_.reset();
  TamiroTest::TearDown();
}

std::unique_ptr<PageServer> UpdateTest::NewServer(PageServer::Transport transport) {
  return std::make_unique<PageServer>(Root() + "/pages", transport);
}

void UpdateTest::ShortTimeLimits() {
  F().IdHTTP1->ConnectTimeout = 300;
  F().IdHTTP1->ReadTimeout = 1000;
}

// The answer is queued before the click so the message box it raises is answered with OK. Exactly
// one box must appear, and the program's page must still hold the "old page" text the test wrote
// beforehand.
void UpdateTest::ExpectFailedRequestOnClick() {
  Ui().AnswerBox(IDOK);
  F().Btn_ExeUpdate->UserClick();
  ASSERT_EQ(Ui().Boxes.size(), 1u);
  ExpectBox(0, kFailed, kApplicationTitle, MB_OK);
  EXPECT_TRUE(F().Btn_ExeUpdate->Enabled());
  EXPECT_EQ(FileBytes(ProgramIni()), "old page");
}
