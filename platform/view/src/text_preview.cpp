// The page preview of a text-mode report: one page at a time on a grid of
// fixed-pitch cells (one character per column, as the preview text has it),
// each character drawn with its font set: bold, italic, underline, and
// double width as a glyph stretched over its cell. Page buttons, a page
// field and the status "Página n de m" move through the pages.
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "textprint/font_set.h"
#include "textprint/output.h"
#include "view/view.h"
#include "view_detail.h"

namespace view {

namespace {

// Paints one page into a pixmap whose size is fixed from the cell grid beforehand. Each character
// is placed from its line and column numbers, not from the width of the text before it, so a
// change of font within a row cannot shift the cells after it.
QPixmap DrawPage(const textprint::Page& page) {
  QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  base.setFamily("DejaVu Sans Mono");
  base.setStyleHint(QFont::Monospace);
  base.setPointSize(10);
  QFontMetrics metrics(base);
  const int cw = metrics.horizontalAdvance('M');
  const int lh = metrics.height();
  std::vector<std::vector<textprint::PreviewCell>> cells = textprint::PreviewCells(page);
  int columns = page.settings.columns;
  // A row may hold more cells than the page's settings say; the widest one sets the width, so
  // nothing is cut off at the right. With 80 columns set and a row of 96 cells, the page is drawn
  // 96 wide.
  for (const auto& row : cells) columns = std::max(columns, static_cast<int>(row.size()));
  const int margin = 12;
  QPixmap pixmap(columns * cw + 2 * margin, static_cast<int>(cells.size()) * lh + 2 * margin);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  for (std::size_t line = 0; line < cells.size(); ++line) {
    for (std::size_t col = 0; col < cells[line].size(); ++col) {
      const textprint::PreviewCell& cell = cells[line][col];
      if (cell.ch == U' ') continue;
      const textprint::FontSet set =
          textprint::DecodeFontSet(textprint::EffectiveWord(cell.font, page.settings.pitch));
      QFont font = base;
      font.setBold(set.bold);
      font.setItalic(set.italic);
      font.setUnderline(set.underline);
      painter.setFont(font);
      const int x = margin + static_cast<int>(col) * cw;
      const int y = margin + static_cast<int>(line) * lh;
      // The cell holds a whole code point, so the 1 counts code points; the string may still take
      // two UTF-16 units.
      const QString text = QString::fromUcs4(&cell.ch, 1);
      if (set.double_width) {
        painter.save();
        // Moving before scaling keeps x and y in unscaled pixels, so only the glyph is stretched.
        // With cw = 8, a cell at x = 28 is painted from 28 to 44. The save and restore around it
        // keep the scale from reaching later cells.
        painter.translate(x, y);
        painter.scale(2.0, 1.0);
        painter.drawText(QRect(0, 0, cw, lh), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.restore();
      } else {
        painter.drawText(QRect(x, y, cw, lh), Qt::AlignLeft | Qt::AlignVCenter, text);
      }
    }
  }
  return pixmap;
}

}  // namespace

// Blocks until the dialog is closed. The handlers below capture locals and `pages` by reference,
// which holds only because the dialog runs inside this call.
void ShowTextPages(const textprint::PageStore& pages, const std::string& title) {
  if (QApplication::instance() == nullptr) {
    throw rtl::Exception("the view has no Qt application to preview \"" + title + "\"");
  }
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("TextPreview");
  dialog.setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* bar = new QHBoxLayout;
  layout->addLayout(bar);
  auto button = [&](const char* name, const char* text) {
    auto* b = new QToolButton(&dialog);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(text));
    bar->addWidget(b);
    return b;
  };
  QToolButton* first = button("First", "|<");
  QToolButton* prior = button("Prior", "<");
  auto* field = new QSpinBox(&dialog);
  field->setObjectName("Page");
  // Raising the minimum to 1 already moves the field from 0 to 1. That happens before valueChanged
  // is connected, so it draws nothing.
  field->setRange(pages.pages.empty() ? 0 : 1, static_cast<int>(pages.pages.size()));
  bar->addWidget(field);
  QToolButton* next = button("Next", ">");
  QToolButton* last = button("Last", ">|");
  QToolButton* close = button("Close", "Fechar");
  bar->addStretch();
  auto* area = new QScrollArea(&dialog);
  area->setBackgroundRole(QPalette::Dark);
  area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* sheet = new QLabel;
  sheet->setObjectName("Sheet");
  // The scroll area takes ownership of the label, which was made without a parent.
  area->setWidget(sheet);
  layout->addWidget(area, 1);
  auto* status = new QLabel(&dialog);
  status->setObjectName("Status");
  layout->addWidget(status);
  const int count = static_cast<int>(pages.pages.size());
  auto show = [&](int number) {
    // This return has to come before the clamp, whose bounds would be reversed (1 to 0) for an
    // empty store.
    if (count == 0) {
      status->setText("Nenhuma página");
      return;
    }
    number = std::clamp(number, 1, count);
    sheet->setPixmap(DrawPage(pages.pages[static_cast<std::size_t>(number - 1)]));
    // The scroll area does not resize its widget by default, so the label must follow the size of
    // each page itself.
    sheet->resize(sheet->pixmap().size());
    // setValue emits valueChanged, which enters show again with the same number; the test ends it
    // there. Next on page 2 calls show(3), the field changes to 3, and the inner show(3) finds it
    // equal.
    if (field->value() != number) field->setValue(number);
    status->setText(QString::fromUtf8("Página %1 de %2").arg(number).arg(count));
    first->setEnabled(number > 1);
    prior->setEnabled(number > 1);
    next->setEnabled(number < count);
    last->setEnabled(number < count);
  };
  QObject::connect(first, &QToolButton::clicked, &dialog, [&] { show(1); });
  QObject::connect(prior, &QToolButton::clicked, &dialog, [&] { show(field->value() - 1); });
  QObject::connect(next, &QToolButton::clicked, &dialog, [&] { show(field->value() + 1); });
  QObject::connect(last, &QToolButton::clicked, &dialog, [&] { show(count); });
  QObject::connect(field, &QSpinBox::valueChanged, &dialog, [&](int value) { show(value); });
  QObject::connect(close, &QToolButton::clicked, &dialog, &QDialog::accept);
  // Draws the first page explicitly, as the field already stands at 1 and would emit no change.
  show(1);
  // The page's size, its bars above and below, within the screen's room.
  const QSize page = sheet->size() + QSize(2 * area->frameWidth(), 2 * area->frameWidth()) +
                     QSize(area->verticalScrollBar()->sizeHint().width(), 0);
  QSize size(page.width() + layout->contentsMargins().left() + layout->contentsMargins().right(),
             page.height() + bar->sizeHint().height() + status->sizeHint().height() +
                 2 * layout->spacing() + layout->contentsMargins().top() +
                 layout->contentsMargins().bottom());
  if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableSize());
  // The minimum is applied last, so it wins over the screen's limit; a page taller than the screen
  // is scrolled.
  dialog.resize(size.expandedTo(QSize(480, 300)));
  // Stays empty when the installed driver is not a PeopleDriver or there is none, hence the test
  // after exec. The call must be set up before exec, which returns only once the dialog has
  // closed.
  std::shared_ptr<bool> waiting;
  if (auto* driver = dynamic_cast<PeopleDriver*>(vcl::Application().InstalledDriver())) {
    waiting = detail::CallWhileWaiting(*driver, &dialog, [] { return true; });
  }
  dialog.exec();
  if (waiting) *waiting = false;
}

}  // namespace view
