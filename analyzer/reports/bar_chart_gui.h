#pragma once
// A bar chart drawn in twips: captions across the top, a rule under them, and one bar per
// value rising from a base line, 3 pixels wide. The tally windows give it the geometry.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

class BarChart : public QWidget {
 public:
  struct Bar {
    int x = 0;        // twips from the left
    QColor colour;
    QString caption;  // centred over the bar
    QColor captionColour = Qt::black;
  };
  struct Layout {
    std::vector<Bar> bars;
    int captionWidth = 0;   // twips
    int ruleY = 180, ruleFrom = 0, ruleTo = 0;
    int base = 0;           // y of the base line
  };

  BarChart(Layout layout, QWidget* parent = nullptr);

  // Tops of the bars in twips, one per bar; the base line means no bar. A new chart
  // has no bars until it is given values.
  void setTops(const std::vector<double>& tops);
  // Back to no bars, as before the first values.
  void clear();
  const std::vector<double>& tops() const { return tops_; }
  const Layout& layout() const { return layout_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int px(double twips) const;

  Layout layout_;
  std::vector<double> tops_;
};
