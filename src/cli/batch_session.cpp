// The host, model and progress line of a vaultine-cli batch command.
#include "cli/batch_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "platform/printable.h"

namespace vaultine::cli {
namespace {

constexpr const char* kStopQuestion = "Confirme ?";
constexpr const char* kOverwriteQuestionStart = "When you decrypt, files will be";

// The low four bits of `flags` choose the button set. Only these two sets are treated as
// questions; every other message is stored in `reports` and answered OK.
bool isQuestion(int flags) {
  const int buttons = flags & 0x0F;
  return buttons == 1 || buttons == 4;  // OK/Cancel, Yes/No
}

// Width of the terminal behind standard error, so the redrawn line does not wrap. A failed query,
// or a width of 10 or less, falls back to 80.
int terminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
  return 80;
}

// Characters of a UTF-8 text (continuation bytes do not count).
std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The last `count` characters of a UTF-8 text.
std::string lastCharacters(const std::string& text, std::size_t count) {
  // Walks back from the end and counts only bytes that start a character, so the cut always falls
  // on a character boundary. A count of 0 gives "", and a count larger than the text gives the
  // whole text.
  std::size_t start = text.size();
  while (start > 0 && count > 0) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) --count;
  }
  return text.substr(start);
}

}  // namespace

// Non-questions are recorded. The Stop question is answered from `interrupted`. The overwrite
// question follows `overwrite`. Any other question is confirmed: Yes for Yes/No, OK for OK/Cancel.
int CliHost::messageBox(const std::string& text, const std::string& caption, int flags) {
  if (!isQuestion(flags)) {
    reports.push_back({text, caption, flags});
    return platform::answer::kOk;
  }
  const bool yesNo = (flags & 0x0F) == 4;
  // The Stop question is recognised only by an exact text and flags match. `stopped` mirrors the
  // answer, so a Stop answered no leaves it false.
  if (yesNo && flags == platform::mb::kWarningYesNo && text == kStopQuestion) {
    stopped = interrupted;
    return interrupted ? platform::answer::kYes : platform::answer::kNo;
  }
  // The overwrite question is matched by its prefix only, so the rest of its text may vary.
  if (text.rfind(kOverwriteQuestionStart, 0) == 0) {
    return overwrite ? platform::answer::kYes : platform::answer::kNo;
  }
  return yesNo ? platform::answer::kYes : platform::answer::kOk;
}

void CliHost::processMessages() {
  QueueHost::processMessages();
  if (onMessages) onMessages();
}

CliBatchForm::CliBatchForm(CliHost& host, batch::ProgramState& program,
                           std::vector<std::string> paths)
    : TBatchForm(host, program, ownProgramFile()) {
  // Selected names are relative to the shown folder: list from the root.
  CurrentFolder = "/";
  // `substr(1)` drops the leading "/", so "/home/a.txt" becomes "home/a.txt", relative to the root
  // `CurrentFolder`. Each path must be non-empty: `substr(1)` on an empty string throws
  // `std::out_of_range`.
  for (std::string& path : paths) names_.push_back(path.substr(1));

  // The same handlers go on all four engines, so progress and output-exists detection work
  // whichever engine the model runs.
  for (crypto::KVFileEngine* engine :
       {static_cast<crypto::KVFileEngine*>(&KVCrypt1),
        static_cast<crypto::KVFileEngine*>(&KVCrypt2), static_cast<crypto::KVFileEngine*>(&Kv2400),
        static_cast<crypto::KVFileEngine*>(&KVCrypt3)}) {
    engine->OnProgress = [this](crypto::KVFileEngine&, int32_t total, int32_t position) {
      // For example, 512 of 2048 gives 0.25. A total of 0 yields 0 instead of dividing by zero.
      fileFraction = total > 0 ? static_cast<double>(position) / total : 0;
    };
    engine->OnFinish = [this](crypto::KVFileEngine&) { fileFraction = 0; };
    // The model's own `OnError` is captured before it is replaced and runs first. The model still
    // sees every error; the wrapper only adds the `outputExisted` flag.
    engine->OnError = [this, modelHandler = engine->OnError](crypto::KVFileEngine& sender) {
      if (modelHandler) modelHandler(sender);
      if (sender.lastError() == crypto::EngineError::OutputExists) outputExisted = true;
    };
  }
  // Each bad-password event of `KVCrypt2` appends one entry, keyed by its input file.
  KVCrypt2.OnBadPassword = [this](crypto::KVFileEngine& sender) {
    unreadable.push_back({sender.InFile(), "cannot decrypt \"" + sender.InFile() +
                                               "\": wrong password or not an encrypted file"});
  };
}

void ProgressLine::update(const CliBatchForm& form) {
  const auto now = std::chrono::steady_clock::now();
  // The first call always draws because `shown_` starts false.
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;

  // One column is left free. Because `terminalColumns` returns more than 10, `columns` is at least
  // 10.
  const std::size_t columns = static_cast<std::size_t>(terminalColumns()) - 1;
  std::string head;
  std::string tail;
  if (form.La6.Caption.rfind("Listing", 0) == 0) {
    head = form.La6.Caption;
  } else {
    const int max = form.SkinProgressBar1.Max;
    const int position = form.SkinProgressBar1.Position;
    // Returns without drawing while there is no total or no file list. `last_` is already updated,
    // so the next try still waits 100 ms.
    if (max <= 0 || form.ListBox1.Items.empty()) return;
    constexpr int kBarWidth = 24;
    // Worked example: Max 10, Position 3 and `fileFraction` 0.5 give share 0.35 and filled 8. That
    // draws 8 '#' and 16 '.', followed by "3/10  ". The clamp keeps both repeat counts between 0
    // and 24.
    const double share = std::clamp((position + form.fileFraction) / max, 0.0, 1.0);
    const int filled = static_cast<int>(share * kBarWidth);
    head = "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
           std::to_string(position) + "/" + std::to_string(max) + "  ";
    // At the end, Position can equal the list size; then no name is shown.
    if (position >= 0 && static_cast<std::size_t>(position) < form.ListBox1.Items.size()) {
      tail = platform::printableName(form.ListBox1.Items[static_cast<std::size_t>(position)]);
    }
  }
  const std::size_t headLength = characters(head);
  // A head too wide keeps its last `columns` characters and loses the tail. A tail too wide keeps
  // its end behind "...", or vanishes when 3 or fewer columns remain. For example, with 79 columns
  // and a 36-character head, a 60-character name becomes "..." plus its last 40 characters.
  if (headLength >= columns) {
    head = lastCharacters(head, columns);
    tail.clear();
  } else if (characters(tail) > columns - headLength) {
    tail = columns - headLength > 3 ? "..." + lastCharacters(tail, columns - headLength - 3) : "";
  }
  // "\x1b[K" erases to the end of the line, so a shorter line leaves nothing of the previous one.
  std::cerr << '\r' << head << tail << "\x1b[K" << std::flush;
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::cerr << "\r\x1b[K" << std::flush;
  shown_ = false;
}

std::string ownProgramFile() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // `readlink` does not add a terminator. A result filling the whole buffer may be cut short, so
  // it is rejected like an error, giving "".
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

}  // namespace vaultine::cli
