// The About window.
#include "gui/about_window.h"

#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/go_to_web.h"
#include "platform/web_site.h"

namespace vaultine::gui {
namespace {

// The captions as the window definition stores them: scrambled, with the
// key of each label.
struct StoredCaption {
  // The key goes both to crypto::scrambleCaption and to loadFromDefinition, so each caption is
  // scrambled and loaded with the same key.
  const char* plain;
  uint8_t key;
};
// Entry i becomes Label(i+1). The constructor's loop reads exactly four entries in this order.
constexpr StoredCaption kCaptions[] = {
    {"Vaultine 2005 for Linux", 0x5A},
    {platform::kWebSiteName, 0x33},
    {"Protects files with a password: encrypts, decrypts, wipes, and builds stand-alone "
     "self-decrypting files.",
     0x81},
    {"News of the program", 0x21},
};

}  // namespace

CryptLabelWidget::CryptLabelWidget(QWidget* parent) : QLabel(parent) {
  // The label repaints from paintedText each time the caption reports a change. The bytes are read
  // as Latin-1, one character per byte.
  caption_.OnChanged = [this](crypto::TCryptLabel& label) {
    setText(QString::fromLatin1(label.paintedText().c_str()));
  };
}

void CryptLabelWidget::setOnClick(std::function<void()> onClick) {
  onClick_ = std::move(onClick);
  // An empty action gives the arrow cursor and no underline, so passing {} turns a clickable label
  // back into plain text.
  setCursor(onClick_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QFont f = font();
  f.setUnderline(static_cast<bool>(onClick_));
  setFont(f);
}

void CryptLabelWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler runs first. The action fires only for a left-button release inside the label,
  // so pressing and then dragging off the label does nothing.
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      onClick_) {
    onClick_();
  }
}

TForm3::TForm3(QWidget* parent, std::function<void(const std::string&)> openUrl)
    : QDialog(parent), openUrl_(std::move(openUrl)) {
  setObjectName("Form3");
  setWindowTitle(tr("About"));
  // With no opener supplied, addresses go to desktop::TGoToWeb, and the result of OpenUrl is
  // ignored.
  if (!openUrl_) {
    openUrl_ = [](const std::string& url) {
      desktop::TGoToWeb web;
      web.setUrl(url);
      (void)web.OpenUrl();
    };
  }
  auto* layout = new QVBoxLayout(this);
  CryptLabelWidget** labels[] = {&Label1, &Label2, &Label3, &Label4};
  for (int i = 0; i < 4; ++i) {
    auto* label = new CryptLabelWidget(this);
    label->setObjectName(QString("Label%1").arg(i + 1));
    label->setWordWrap(true);
    const StoredCaption& c = kCaptions[i];
    label->caption().loadFromDefinition(crypto::scrambleCaption(c.plain, c.key), c.key);
    // The text is set straight from the loaded caption, so the label shows it as soon as it is
    // built.
    label->setText(QString::fromLatin1(label->caption().paintedText().c_str()));
    layout->addWidget(label);
    *labels[i] = label;
  }
  QFont title = Label1->font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.3);
  Label1->setFont(title);
  // The address is decoded with desktop::decodeAddress only when a label is clicked. Label3 gets
  // no action and stays plain.
  const auto open = [this](const char* digits) {
    return [this, digits] { openUrl_(desktop::decodeAddress(digits)); };
  };
  Label1->setOnClick(open(desktop::address::kWebSite));
  Label2->setOnClick(open(desktop::address::kWebSite));
  Label4->setOnClick(open(desktop::address::kAboutLabel4));
  auto* buttons = new QDialogButtonBox(this);
  // AcceptRole makes the button emit accepted, which is connected to accept and so closes the
  // dialog.
  QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
  close->setObjectName("Button1");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace vaultine::gui
