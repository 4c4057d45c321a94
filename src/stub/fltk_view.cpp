// FLTK windows of the self-decrypting program and the host that binds them
// to the main window model. Message boxes are FLTK's own dialogs; every text
// goes through "%s" so that file names are never read as formats.
#include "stub/fltk_view.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/fs.h"
#include "platform/paths.h"
#include "stub/captions.h"
#include "stub/folder_list.h"
#include "stub/stub_form.h"
#include "stub/stub_texts.h"
#include "stub/text_wrap.h"

// FLTK comes last: its X11 headers define macros (None, Status, ...) that
// would clash with names in the headers above.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Tree.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

extern char** environ;

namespace vaultine::stub {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 470;
// The widest text line of a message box.
constexpr int kMessageWidth = 520;

// A label that paints a scrambled caption plain; a link when it has a callback.
class CryptLabelBox : public Fl_Box {
 public:
  CryptLabelBox(int x, int y, int w, int h, const crypto::TCryptLabel& label)
      : Fl_Box(x, y, w, h), text_(tr(label.paintedText())) {
    copy_label(text_.c_str());
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  }
  void makeLink() {
    labelcolor(FL_BLUE);
    link_ = true;
  }
  int handle(int event) override {
    if (link_ && event == FL_PUSH) return 1;
    if (link_ && event == FL_RELEASE && Fl::event_inside(this)) {
      do_callback();
      return 1;
    }
    if (link_ && (event == FL_ENTER || event == FL_LEAVE)) {
      if (window()) window()->cursor(event == FL_ENTER ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
      return 1;
    }
    return Fl_Box::handle(event);
  }
  void draw() override {
    Fl_Box::draw();
    if (!link_) return;
    fl_font(labelfont(), labelsize());
    int w = 0;
    int h = 0;
    fl_measure(text_.c_str(), w, h, 0);
    fl_color(labelcolor());
    const int base = y() + (this->h() + fl_height()) / 2 - fl_descent() + 1;
    fl_line(x() + 3, base, x() + 3 + w, base);
  }

 private:
  std::string text_;
  bool link_ = false;
};

// `text` broken into lines that fit `width` in the current font, as a label:
// FLTK reads "@" as the start of a symbol, so it is doubled.
std::string wrappedLabel(const std::string& text, int width) {
  std::string label;
  for (const std::string& line : wrapLines(text, width, [](std::string_view s) {
         return static_cast<int>(fl_width(s.data(), static_cast<int>(s.size())) + 0.999);
       })) {
    if (!label.empty()) label += '\n';
    for (const char c : line) {
      if (c == '@') label += '@';
      label += c;
    }
  }
  return label;
}

// Puts `window` in the middle of the work area of the screen the pointer is
// on, where the recipient has just started the program; a window manager
// may still place it otherwise.
void centreOnScreen(Fl_Window& window) {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  Fl::screen_work_area(x, y, w, h);
  window.position(x + std::max(0, (w - window.w()) / 2), y + std::max(0, (h - window.h()) / 2));
}

// Runs a window modally until it is hidden.
void runModal(Fl_Window& window) {
  window.set_modal();
  centreOnScreen(window);
  window.show();
  while (window.shown()) Fl::wait();
}

// The small windows: a message, an optional detail text, the link label and
// a Close button. The detail text is wrapped to its box, so that long paths
// show whole; a box taller than kDetailMaxHeight scrolls.
constexpr int kDetailTextSize = 12;
constexpr int kDetailMaxHeight = 300;
constexpr int kDetailPadding = 4;

void showSmallWindow(const char* title, const std::string& message, const std::string& detail,
                     StubHost& host) {
  std::string detailLabel;
  int textHeight = 0;
  if (!detail.empty()) {
    fl_font(FL_HELVETICA, kDetailTextSize);
    detailLabel = wrappedLabel(detail, 350 - Fl::scrollbar_size() - 2 * kDetailPadding - 4);
    const auto lines = 1 + std::count(detailLabel.begin(), detailLabel.end(), '\n');
    textHeight = static_cast<int>(lines) * fl_height() + 2 * kDetailPadding;
  }
  const int detailHeight = detail.empty() ? 0 : std::min(textHeight, kDetailMaxHeight) + 14;
  Fl_Double_Window window(380, 150 + detailHeight, title);
  Fl_Box text(15, 15, 350, 50);
  text.copy_label(message.c_str());
  text.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  if (!detail.empty()) {
    // Owned by the window, which deletes its children.
    auto* scroll = new Fl_Scroll(15, 70, 350, detailHeight - 10);
    scroll->type(Fl_Scroll::VERTICAL);
    scroll->box(FL_DOWN_BOX);
    auto* details = new Fl_Box(15 + Fl::box_dx(FL_DOWN_BOX), 70 + Fl::box_dy(FL_DOWN_BOX),
                               350 - Fl::scrollbar_size() - 4, textHeight);
    details->labelsize(kDetailTextSize);
    details->copy_label(detailLabel.c_str());
    details->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    scroll->end();
  }
  crypto::TCryptLabel linkLabel;
  kLinkText.loadInto(linkLabel);
  CryptLabelBox link(15, 75 + detailHeight, 200, 20, linkLabel);
  link.makeLink();
  link.callback(
      [](Fl_Widget*, void* data) {
        static_cast<StubHost*>(data)->openWebAddress(kWebAddress.plain());
      },
      &host);
  Fl_Return_Button close(270, 110 + detailHeight, 95, 28);
  close.copy_label(tr("Close").c_str());
  close.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
  window.end();
  runModal(window);
}

class FltkHost;

// What a folder tree item stands for.
struct FolderNode {
  std::string path;   // the full path, without a trailing "/" but for "/"
  bool read = false;  // its subfolders are in the tree
};

// The destination folder tree. It scrolls to the item given to reveal() at
// its next drawing: only then do items have their places.
class FolderTree : public Fl_Tree {
 public:
  using Fl_Tree::Fl_Tree;
  void reveal(Fl_Tree_Item* item) {
    revealed_ = item;
    redraw();
  }
  void draw() override {
    Fl_Tree::draw();
    if (revealed_ == nullptr) return;
    show_item_middle(revealed_);
    revealed_ = nullptr;
    Fl_Tree::draw();
  }

 private:
  Fl_Tree_Item* revealed_ = nullptr;
};

// The main window and its controls.
struct MainWindow {
  std::unique_ptr<Fl_Double_Window> window;
  Fl_Box* brand = nullptr;
  FolderTree* tree = nullptr;
  Fl_Box* destination = nullptr;
  Fl_Secret_Input* password = nullptr;
  Fl_Box* summary = nullptr;
  Fl_Progress* progress = nullptr;
  Fl_Box* progressText = nullptr;
  Fl_Button* decrypt = nullptr;
  Fl_Button* about = nullptr;
  Fl_Button* close = nullptr;
  // The folders of the tree items, kept alive for their user data.
  std::deque<FolderNode> folders;
};

class FltkHost : public StubHost {
 public:
  int messageBox(const std::string& rawText, const std::string& caption, int flags) override {
    fl_message_title(caption.c_str());
    // A long path (in the overwrite question) is shown whole on several
    // lines rather than making the box wider than the screen.
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const std::string text = wrappedLabel(rawText, kMessageWidth);
    // The buttons answer their underlined letter as well (Y, N, C), as the
    // terminal's questions do, wherever the keyboard focus is.
    switch (flags) {
      case platform::mb::kQuestionYesNo:
      case platform::mb::kWarningYesNo:
        return fl_choice("%s", tr("&No").c_str(), tr("&Yes").c_str(), nullptr, text.c_str()) == 1
                   ? platform::answer::kYes
                   : platform::answer::kNo;
      case kYesNoCancelQuestion:
        switch (fl_choice("%s", tr("&Cancel").c_str(), tr("&No").c_str(), tr("&Yes").c_str(),
                          text.c_str())) {
          case 2:
            return platform::answer::kYes;
          case 1:
            return platform::answer::kNo;
          default:
            return platform::answer::kCancel;
        }
      case platform::mb::kInformationOk:
        fl_message("%s", text.c_str());
        return platform::answer::kOk;
      default:
        fl_alert("%s", text.c_str());
        return platform::answer::kOk;
    }
  }
  void processMessages() override {
    QueueHost::processMessages();
    Fl::check();
  }
  int startTimer(int intervalMs, std::function<void()> onTick) override {
    const int id = nextTimer_++;
    auto timer = std::make_unique<Timer>(Timer{this, id, intervalMs / 1000.0, std::move(onTick)});
    Fl::add_timeout(timer->seconds, &FltkHost::tick, timer.get());
    timers_[id] = std::move(timer);
    return id;
  }
  void stopTimer(int id) override {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    Fl::remove_timeout(&FltkHost::tick, found->second.get());
    retired_.push_back(std::move(found->second));  // may be inside its own tick
    timers_.erase(found);
  }
  void setBusyCursor(bool busy) override {
    if (main && main->window) main->window->cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    Fl::check();
  }

  void showCompletion(const TForm1& form) override {
    std::string detail;
    for (std::string line : form.ReportLines()) {
      line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
      if (!detail.empty()) detail += "\n";
      detail += line;
    }
    const std::string message =
        form.AllDone() ? tr(kDoneText.plain())
                       : tr("%1 file(s) restored and decrypted; the others are listed below.",
                            {std::to_string(form.Decrypted.size())});
    showSmallWindow("Vaultine", message, detail, *this);
  }
  void showWrongPassword() override {
    showSmallWindow("Vaultine", tr(kWrongText.plain()), "", *this);
  }
  void showAbout() override {
    Fl_Double_Window window(380, 170);
    window.copy_label(tr("About").c_str());
    Fl_Box title(15, 15, 350, 25);
    title.copy_label(tr(kAboutTitle.plain()).c_str());
    title.labelfont(FL_BOLD);
    title.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    Fl_Box text(15, 45, 350, 60);
    text.copy_label(tr(kAboutText.plain()).c_str());
    text.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    Fl_Return_Button close(270, 125, 95, 28);
    close.copy_label(tr("Close").c_str());
    close.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
    window.end();
    runModal(window);
    if (main && main->window && form && !form->Closed) main->window->show();
  }
  void hideMainWindow() override {
    if (main && main->window) main->window->hide();
  }
  void closeMainWindow() override {
    if (main && main->window) main->window->hide();
  }
  void changed() override;
  void openWebAddress(const std::string& address) override {
    // Started without a shell, so the address is one argument and nothing else.
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()),
                            nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) == 0) {
      Fl::add_timeout(
          5.0,
          [](void* p) {
            ::waitpid(static_cast<pid_t>(reinterpret_cast<intptr_t>(p)), nullptr, WNOHANG);
          },
          reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
    }
  }

  MainWindow* main = nullptr;
  TForm1* form = nullptr;

 private:
  struct Timer {
    FltkHost* host;
    int id;
    double seconds;
    std::function<void()> onTick;
  };
  static void tick(void* data) {
    auto* timer = static_cast<Timer*>(data);
    Fl::repeat_timeout(timer->seconds, &FltkHost::tick, timer);
    timer->onTick();
  }
  std::map<int, std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Timer>> retired_;
  int nextTimer_ = 1;
};

// `prefix` and `path`, fitting `width` in the current font: a path too long
// loses its start to an ellipsis, so that the folder's own name shows. As a
// label: "@" doubled.
std::string fittedPathLabel(const std::string& prefix, const std::string& path, int width) {
  std::string text = prefix + path;
  for (std::size_t cut = 0; fl_width(text.c_str()) > width && cut < path.size();) {
    // Whole characters: a UTF-8 continuation byte is never the first kept.
    do {
      ++cut;
    } while (cut < path.size() && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80);
    text = prefix + "\xE2\x80\xA6" + path.substr(cut);
  }
  std::string label;
  for (const char c : text) {
    if (c == '@') label += '@';
    label += c;
  }
  return label;
}

// The destination as a line of text below the tree, whole in its tooltip.
void showDestination(MainWindow& w, const std::string& folder) {
  Fl_Box& box = *w.destination;
  fl_font(box.labelfont(), box.labelsize());
  box.copy_label(fittedPathLabel(tr("The files go to:") + " ", folder, box.w() - 6).c_str());
  box.copy_tooltip(folder.c_str());
  box.redraw();
}

void FltkHost::changed() {
  if (main == nullptr || form == nullptr || !main->window) return;
  showDestination(*main, form->SelectedFolder);
  main->brand->copy_label(form->BrandLabel2.c_str());
  main->summary->copy_label(form->Label0.c_str());
  main->progress->maximum(static_cast<float>(std::max(form->ProgressBar1.Max, 1)));
  main->progress->value(static_cast<float>(form->ProgressBar1.Position));
  main->progressText->copy_label(form->Label1.c_str());
  main->window->redraw();
}

// Folder tree: a folder's subfolders are read (folder_list.h) when it is
// first opened.
FolderNode& itemFolder(Fl_Tree_Item* item) { return *static_cast<FolderNode*>(item->user_data()); }

// A placeholder child gives a folder with subfolders its open button until
// they are read.
constexpr const char* kPlaceholder = "...";

void readSubfolders(MainWindow& w, Fl_Tree_Item* item) {
  FolderNode& node = itemFolder(item);
  if (node.read) return;
  node.read = true;
  item->clear_children();
  const std::vector<Subfolder> found = listSubfolders(node.path);
  const std::string parent = platform::includeTrailingSlash(node.path);
  for (const Subfolder& folder : found) {
    Fl_Tree_Item* child = w.tree->insert(item, folder.name.c_str(), item->children());
    w.folders.push_back({parent + folder.name});
    child->user_data(&w.folders.back());
    if (folder.hasSubfolders) {
      w.tree->insert(child, kPlaceholder, 0);
      w.tree->close(child, 0);
    }
  }
}

// Opens the tree down to `folder` and selects it.
Fl_Tree_Item* selectFolder(MainWindow& w, const std::string& folder) {
  Fl_Tree_Item* item = w.tree->root();
  const std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
  for (const auto& part : path.relative_path()) {
    if (part.empty()) continue;
    readSubfolders(w, item);
    w.tree->open(item, 0);
    Fl_Tree_Item* next = nullptr;
    for (int i = 0; i < item->children(); ++i) {
      if (part.string() == item->child(i)->label()) next = item->child(i);
    }
    if (next == nullptr) break;
    item = next;
  }
  w.tree->select_only(item, 0);
  return item;
}

struct Bound {
  MainWindow* window;
  TForm1* form;
  FltkHost* host;
};

void buildMainWindow(MainWindow& w, Bound& bound) {
  w.window = std::make_unique<Fl_Double_Window>(kWidth, kHeight, "Vaultine");
  w.brand = new Fl_Box(15, 10, 300, 30);
  w.brand->labelfont(FL_BOLD);
  w.brand->labelsize(20);
  w.brand->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  auto* files = new CryptLabelBox(15, 38, 300, 20, bound.form->CryptLabel4);
  files->labelsize(12);

  auto* destinationLabel = new Fl_Box(15, 62, 300, 20);
  destinationLabel->copy_label(tr("Destination directory").c_str());
  destinationLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  w.tree = new FolderTree(15, 84, kWidth - 30, 176);
  w.tree->showroot(1);
  w.tree->root_label("/");
  w.tree->selectmode(FL_TREE_SELECT_SINGLE);
  w.folders.push_back({"/"});
  w.tree->root()->user_data(&w.folders.back());
  readSubfolders(w, w.tree->root());
  w.tree->callback(
      [](Fl_Widget*, void* data) {
        auto* b = static_cast<Bound*>(data);
        Fl_Tree* tree = b->window->tree;
        Fl_Tree_Item* item = tree->callback_item();
        if (item == nullptr || item->user_data() == nullptr) return;
        if (tree->callback_reason() == FL_TREE_REASON_OPENED) readSubfolders(*b->window, item);
        if (tree->callback_reason() == FL_TREE_REASON_SELECTED) {
          b->form->SelectedFolder = platform::includeTrailingSlash(itemFolder(item).path);
          b->host->changed();
        }
      },
      &bound);
  // Where the files go, whole when it fits.
  w.destination = new Fl_Box(15, 263, kWidth - 30, 22);
  w.destination->labelsize(12);
  w.destination->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);

  // The field starts after its label, however long the language makes it.
  const std::string passwordLabel = tr("Password");
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  const int fieldX = std::max(95, 15 + static_cast<int>(fl_width(passwordLabel.c_str())) + 8);
  w.password = new Fl_Secret_Input(fieldX, 296, kWidth - 15 - fieldX, 28);
  w.password->copy_label(passwordLabel.c_str());
  w.summary = new Fl_Box(15, 330, kWidth - 30, 20);
  w.summary->labelsize(12);
  w.summary->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  w.progress = new Fl_Progress(15, 356, kWidth - 30, 18);
  w.progress->selection_color(fl_rgb_color(64, 120, 200));
  w.progress->minimum(0);
  w.progressText = new Fl_Box(15, 376, kWidth - 30, 18);
  w.progressText->labelsize(11);
  w.progressText->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

  // The link on a line of its own above the buttons, as wide as its text:
  // the buttons leave too little room beside them in a longer language.
  auto* link = new CryptLabelBox(15, kHeight - 72, 0, 20, bound.form->CryptLabel2);
  fl_font(link->labelfont(), link->labelsize());
  link->size(static_cast<int>(fl_width(link->label())) + 8, 20);
  link->makeLink();
  link->callback(
      [](Fl_Widget*, void* data) { static_cast<Bound*>(data)->form->CryptLabel2Click(); }, &bound);
  // The buttons grow with their labels in a longer language and stay
  // right-aligned; the default button also draws its return arrow.
  const std::string decryptLabel = tr("Decrypt"), aboutLabel = tr("About"),
                    closeLabel = tr("Close");
  const auto buttonWidth = [](const std::string& label, int room) {
    return std::max(95, static_cast<int>(fl_width(label.c_str())) + room);
  };
  const int closeWidth = buttonWidth(closeLabel, 20), aboutWidth = buttonWidth(aboutLabel, 20),
            decryptWidth = buttonWidth(decryptLabel, 44);
  const int closeX = kWidth - 15 - closeWidth, aboutX = closeX - 7 - aboutWidth,
            decryptX = aboutX - 8 - decryptWidth;
  w.decrypt = new Fl_Return_Button(decryptX, kHeight - 45, decryptWidth, 30);
  w.decrypt->copy_label(decryptLabel.c_str());
  w.decrypt->callback(
      [](Fl_Widget*, void* data) {
        auto* b = static_cast<Bound*>(data);
        // Pending events run during the restore: no second Decrypt meanwhile.
        b->window->decrypt->deactivate();
        b->form->EditPass = b->window->password->value();
        b->form->Next2Click();
        if (b->window->window) b->window->decrypt->activate();
      },
      &bound);
  w.about = new Fl_Button(aboutX, kHeight - 45, aboutWidth, 30);
  w.about->copy_label(aboutLabel.c_str());
  w.about->callback(
      [](Fl_Widget*, void* data) { static_cast<Bound*>(data)->form->AboutBtn1Click(); }, &bound);
  w.close = new Fl_Button(closeX, kHeight - 45, closeWidth, 30);
  w.close->copy_label(closeLabel.c_str());
  w.close->callback([](Fl_Widget*, void* data) { static_cast<Bound*>(data)->form->Cancel2Click(); },
                    &bound);
  // The window manager's close button closes the program like Close.
  w.window->callback(
      [](Fl_Widget*, void* data) { static_cast<Bound*>(data)->form->Cancel2Click(); }, &bound);
  w.window->end();
}

}  // namespace

int runWindow(const StubOptions& options, const std::string& programFile) {
  Fl::scheme("gtk+");
  // The button of FLTK's own message and alert boxes.
  static const std::string closeText = tr("Close");
  fl_close = closeText.c_str();
  FltkHost host;
  TForm1 form(host, programFile);
  MainWindow window;
  host.main = &window;
  host.form = &form;
  form.FormCreate();
  if (form.Corrupted) return kStubExitUsage;  // "File corrupted" was shown

  Bound bound{&window, &form, &host};
  buildMainWindow(window, bound);
  centreOnScreen(*window.window);
  window.window->show();
  Fl::check();
  form.FormActivate();
  if (!options.dest.empty()) {
    // The folder itself, links resolved: the tree lists real folders only.
    std::error_code error;
    std::string dest = std::filesystem::canonical(platform::absolutePath(options.dest), error);
    if (error) {
      dest = std::filesystem::path(platform::absolutePath(options.dest)).lexically_normal();
    }
    if (platform::isDirectory(dest)) form.SelectedFolder = platform::includeTrailingSlash(dest);
  }
  window.tree->reveal(selectFolder(window, form.SelectedFolder));
  host.changed();
  window.password->take_focus();
  Fl::run();
  host.main = nullptr;
  return form.ExitStatus();
}

}  // namespace vaultine::stub
