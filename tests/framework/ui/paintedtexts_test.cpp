// The check the window tests read texts with: a window whose texts all fit
// passes, and each way a text goes missing at a window's size is caught.
#include "support/paintedtexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One row of the test: a control to build and the text that must be reported for it. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct CutCase {
    const char* name;
    // Builds the window's one control under the window.
    std::function<QWidget*(QWidget& window)> make;
    // What the check reports must name; empty when nothing is cut.
    const char* reported;
};

// Builds a table whose columns keep their default widths while the table itself is held to the
// given width, so a small width pushes the last columns out of view. The window owns the table,
// and the table owns its items.
QTableWidget* Table(QWidget& window, int width) {
    auto* table = new QTableWidget(2, 3, &window);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Initial"), QStringLiteral("Current"), QStringLiteral("Units")});
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            table->setItem(row, column,
                           new QTableWidgetItem(QStringLiteral("%1.%2").arg(row).arg(column)));
    // Without the row numbers the width goes to the three columns alone.
    table->verticalHeader()->hide();
    table->setFixedWidth(width);
    return table;
}

const CutCase kCases[] = {
    {"FittingControls",
     [](QWidget& window) {
         auto* label = new QLabel(QStringLiteral("Update Rate (Updates/Sec)"), &window);
         return label;
     },
     ""},
    {"NarrowLabel",
     [](QWidget& window) {
         auto* label = new QLabel(QStringLiteral("Update Rate (Updates/Sec)"), &window);
         // Half the width the label asks for cannot hold its text. Taking sizes from the hint or
         // the font keeps these cases valid whatever font the machine has.
         label->setFixedWidth(label->sizeHint().width() / 2);
         return label;
     },
     "Update Rate (Updates/Sec)"},
    {"LowLabel",
     [](QWidget& window) {
         auto* label = new QLabel(QStringLiteral("Measuring"), &window);
         // Full width but three pixels short, so only the height can cut the text.
         label->setFixedHeight(label->sizeHint().height() - 3);
         return label;
     },
     "Measuring"},
    {"EditScrolledToItsEnd",
     [](QWidget& window) {
         // An edit built with a text has its cursor at the end and scrolls to it, so at half the
         // text's width the leading digits are hidden. The report must still give the whole text.
         auto* edit = new QLineEdit(QStringLiteral("0.000500"), &window);
         edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0.000500")) / 2);
         return edit;
     },
     "0.000500"},
    {"NarrowCheck",
     [](QWidget& window) {
         auto* check = new QCheckBox(QStringLiteral("Don't Use Out of Tol. Pt."), &window);
         check->setFixedWidth(check->sizeHint().width() / 2);
         return check;
     },
     "Don't Use Out of Tol. Pt."},
    {"ToolBarPictures",
     [](QWidget& window) {
         auto* bar = new QToolBar(&window);
         QPixmap picture(16, 16);
         picture.fill(Qt::darkGreen);
         // A tool bar shows only pictures by default, so the action's text is not meant to be
         // painted and must not count as cut.
         bar->addAction(QIcon(picture), QStringLiteral("Manage Meas Profiles"));
         return bar;
     },
     ""},
    {"NarrowToolButtonWithTextBesideItsPicture",
     [](QWidget& window) {
         auto* button = new QToolButton(&window);
         // Here the text is part of what the button paints, unlike in the tool bar case, so losing
         // it must be reported.
         button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
         QPixmap picture(16, 16);
         picture.fill(Qt::darkGreen);
         button->setIcon(QIcon(picture));
         button->setText(QStringLiteral("Manage Meas Profiles"));
         button->setFixedWidth(button->sizeHint().width() / 2);
         return button;
     },
     "Manage Meas Profiles"},
    {"ColumnsBehindAScrollBar", [](QWidget& window) { return Table(window, 120); }, "Units"},
    {"ColumnsInView", [](QWidget& window) { return Table(window, 400); }, ""},
};

class CutTextsTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTextsTest, ReportsWhatTheWindowFailsToShow) {
    const CutCase& c = GetParam();
    QWidget window;
    auto* layout = new QGridLayout(&window);
    layout->addWidget(c.make(window), 0, 0);
    // Showing the window runs its layout, which gives the control the size the check is to judge.
    window.show();
    const QStringList cut = CutTexts(window);
    // Handled apart because every string contains the empty one: the test below would pass
    // whatever was reported.
    if (QString::fromUtf8(c.reported).isEmpty()) {
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    } else {
        EXPECT_TRUE(cut.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.reported)))
            << cut.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CutTextsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
