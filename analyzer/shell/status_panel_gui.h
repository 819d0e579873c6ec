#pragma once
// The main window's first status panel: it gives way to the other panels and shows its
// text cut at a whole part when the room runs short; the whole text is in its tip.

#include <QLabel>

class StatusPanel : public QLabel {
  Q_OBJECT
 public:
  explicit StatusPanel(QWidget* parent = nullptr);

  void setFullText(const QString& text);
  QString fullText() const { return full_; }
  // Pixels the panel needs to show `text` whole.
  int widthFor(const QString& text) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refit();

  QString full_;
};
