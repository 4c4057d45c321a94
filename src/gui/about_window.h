// The About window (TForm3): four labels whose captions are kept scrambled
// and painted plain; the first two open the web site, the fourth its own
// page; "Close" closes it.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <functional>
#include <string>

#include "crypto/crypt_label.h"

namespace vaultine::gui {

// A label holding its caption scrambled (crypto::TCryptLabel); the text on
// screen is the plain caption. Clickable when given an action.
class CryptLabelWidget : public QLabel {
 public:
  explicit CryptLabelWidget(QWidget* parent);
  crypto::TCryptLabel& caption() { return caption_; }
  void setOnClick(std::function<void()> onClick);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  crypto::TCryptLabel caption_;
  std::function<void()> onClick_;
};

class TForm3 : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(TForm3)

 public:
  // `openUrl` opens an address in the browser (tests replace it).
  explicit TForm3(QWidget* parent, std::function<void(const std::string&)> openUrl = {});

  CryptLabelWidget* Label1;
  CryptLabelWidget* Label2;
  CryptLabelWidget* Label3;
  CryptLabelWidget* Label4;

 private:
  std::function<void(const std::string&)> openUrl_;
};

}  // namespace vaultine::gui
