// A batch model on a scripted host with real files in a temporary folder:
// the test picks the selected names and answers the questions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_form.h"
#include "crypto/kvcrypt.h"
#include "crypto/kvcrypt_s.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace vaultine::test {

using platform::answer::kCancel;
using platform::answer::kNo;
using platform::answer::kOk;
using platform::answer::kYes;

inline const std::string kKeepOriginals =
    "If you do not want to keep original files, check \"Delete original files\"\nContinue ?";
inline const std::string kDeleteOriginals =
    "If you want to keep original files, uncheck \"Delete original files\"\nContinue ?";
inline const std::string kRiskWarning =
    "\n\n\nCaution !\n\n1  -   You encrypt the files at your own risk\n\n2  -  Originals files are "
    "deleted (when the option is checked) only after the encryption to prevent a computador crash "
    "during the process. \n\n4)  -  Be carefull. There is no security to recover a forgotten "
    "password !\n\n\nContinue ?\n\n";
inline const std::string kOverwriteQuestion =
    "When you decrypt, files will be automaticaly renamed with the origin names and extensions. "
    "\n\nWhen you decrypt, if files in the destination directory have the same name, do you want "
    "to "
    "overwrite them (if they are not in \"readonly\") ?";
// The end reports of a decrypt batch.
inline const std::string kUndecrypted =
    "Some files were not decrypted: the password does not match them.\n\nThey are listed in the "
    "undecrypted files list. Type their password and click \"Decrypt the listed files\".";
inline const std::string kErrorWithoutOverwrite =
    "Error during the decyption.\n\nProblems :\n  \nProblem :\nYou do not want to overwrite files "
    "with the same name in the destination directory. If file has already the same name, an error "
    "will appear. \nWhat to do :\nModify the option to overwrite files, or change them in another "
    "directory\n\nProblem :\nThe disk is full\nWhat to do :\nLiberate space or decrypt in another "
    "disk\n\nProblem :\nThe dist is protected :\nWhat to do :\nPut off the protection or decrypt "
    "in another disk";
inline const std::string kWipeQuestion =
    "Be carefull, you will delete the selected files for ever\n\nYou will never be able to recover "
    "them, even with the special programs.\n\nContinue ?";

// The strong engines of every test in the program derive their keys with the
// library's smallest Argon2id cost.
inline const bool kFastStrongEngines = [] {
  crypto::testing::setStrongTestLimits(true);
  return true;
}();

// A file as the previous release wrote it: Tir 734196 and a 20-character
// web address that is not ours.
inline void writeLegacyFile(const std::string& plain, const std::string& encrypted,
                            const std::string& password) {
  crypto::TKVCrypt engine;
  engine.setPassword(password);
  engine.setTir(734196);
  engine.setVerif("http://www.kv-o.com/");
  engine.setRenameOnCrypt(false);
  engine.setInFile(plain);
  engine.setOutFile(encrypted);
  engine.Crypt();
}

class TestBatchWindow : public batch::TBatchForm {
 public:
  using TBatchForm::TBatchForm;
  void ShowFileListPage() override {
    ++fileListPageShown;
    SE4Click();
  }
  void BatchStopped() override { ++stopsReported; }
  std::vector<std::string> selected;
  int fileListPageShown = 0;
  int stopsReported = 0;

 protected:
  std::vector<std::string> selectedNames() override { return selected; }
};

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() : form(host, program, "/opt/vaultine/bin/vaultine") {
    form.CurrentFolder = dir.path();
    form.EdPasse.Text = form.EdConfirme.Text = "password";
    setDeleteOriginals(false);
    // Whatever disk the tests run on: only files below a "cow" folder lie
    // where overwriting does not erase.
    form.setEraseWarningCheck([](const std::string& path) {
      return path.find("/cow/") != std::string::npos ? std::string(kCowWarning) : std::string();
    });
  }
  static constexpr const char* kCowWarning = "files on the test file system are not erased";

  void setDeleteOriginals(bool on) {
    form.ChOrigine.setChecked(on);
    form.KVCrypt1.setDeleteFileIn(on);
    form.KVCrypt2.setDeleteFileIn(on);
  }
  void file(const std::string& name, const std::string& content = "content") {
    std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
    writeFile(dir / name, content);
  }
  // Files below the temporary folder, relative, sorted.
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (e.is_regular_file()) out.insert(e.path().string().substr(dir.path().size()));
    }
    return out;
  }
  // Encrypts the selection, answering both questions.
  void encrypt(std::vector<std::string> selection,
               const std::string& endMessage = "Done with success") {
    form.selected = std::move(selection);
    host.expect(form.ChOrigine.Checked() ? kDeleteOriginals : kKeepOriginals, kOk, 49);
    host.expect(kRiskWarning, kYes, 52);
    if (!endMessage.empty()) host.expect(endMessage, kOk);
    form.SE2Click();
  }
  // Decrypts the selection; `overwrite` answers the overwrite question and
  // `endMessages` are the reports expected at the end.
  void decrypt(std::vector<std::string> selection, bool overwrite = false,
               const std::vector<std::string>& endMessages = {"Done"}) {
    form.selected = std::move(selection);
    host.expect(kOverwriteQuestion, overwrite ? kYes : kNo, 52);
    host.expect("Confirme ?", kYes, 36);
    for (const auto& m : endMessages) host.expect(m, kOk);
    form.SE3Click();
  }

  TempDir dir;
  ScriptedHost host;
  batch::ProgramState program;
  TestBatchWindow form;
};

}  // namespace vaultine::test
