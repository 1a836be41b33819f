#pragma once
// The texts a widget really paints: the widget renders itself onto a device
// of its own size and resolution whose paint engine records every text item
// it is given, as the screen would receive it (an elided text arrives with
// its ellipsis), with where it lies and what of it the painter lets through.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QRegularExpression>
#include <QStringList>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextItem>
#include <QToolButton>
#include <QWidget>
#include <cmath>

// One text item as painted, in the coordinates of the rendered window.
struct PaintedText {
    QString text;
    QRectF rect;
    // What of the window the painter let through when the text was drawn.
    QRegion clip;
    // The widget that painted it.
    const QWidget* widget = nullptr;
};

class TextRecordingEngine : public QPaintEngine {
public:
    explicit TextRecordingEngine(const QWidget& root)
        : QPaintEngine(QPaintEngine::AllFeatures), m_root(root) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // Only texts count: every other drawing is dropped.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        PaintedText painted{item.text(), {}, {}, nullptr};
        // The item's box: its advance across, its ascent and descent about the base line.
        const QRectF logical(at.x(), at.y() - item.ascent(), item.width(),
                             item.ascent() + item.descent());
        QPainter* painter = this->painter();
        const QWidget* widget = painter ? dynamic_cast<const QWidget*>(painter->device()) : nullptr;
        if (painter && widget) {
            const QPoint offset = widget == &m_root ? QPoint() : widget->mapTo(&m_root, QPoint());
            const QTransform world = painter->worldTransform();
            painted.rect = world.mapRect(logical).translated(offset);
            painted.widget = widget;
            QRegion clip = systemClip();
            if (clip.isEmpty())
                clip = QRegion(m_root.rect());
            if (painter->hasClipping()) {
                // The painter's clip is in its logical coordinates.
                const QRegion own = world.map(painter->clipRegion()).translated(offset);
                clip &= own;
            }
            painted.clip = clip;
        }
        texts.append(painted);
    }
    Type type() const override { return QPaintEngine::User; }

    QList<PaintedText> texts;

private:
    const QWidget& m_root;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(const QWidget& like) : m_like(like), m_engine(like) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList Texts() const {
        QStringList texts;
        for (const PaintedText& painted : m_engine.texts)
            texts.append(painted.text);
        return texts;
    }
    const QList<PaintedText>& Items() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_like.width();
        case PdmHeight:
            return m_like.height();
        case PdmWidthMM:
            return m_like.widthMM();
        case PdmHeightMM:
            return m_like.heightMM();
        case PdmNumColors:
            return m_like.colorCount();
        case PdmDepth:
            return m_like.depth();
        case PdmDpiX:
            return m_like.logicalDpiX();
        case PdmDpiY:
            return m_like.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like.physicalDpiY();
        case PdmDevicePixelRatio:
            return int(m_like.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return int(m_like.devicePixelRatio() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget& m_like;
    mutable TextRecordingEngine m_engine;
};

// Every text item the widget and its children paint as they stand.
inline QStringList PaintedTexts(QWidget& widget) {
    TextRecordingDevice device(widget);
    widget.render(&device);
    return device.Texts();
}

namespace paintedtexts_detail {

inline QString Squeezed(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// A button's or label's text as it reads: "&&" is an ampersand, a single one
// marks the shortcut and is not drawn.
inline QString WithoutMnemonic(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text[i]);
    }
    return shown;
}

// The view and the row of a text its viewport painted, when it did.
inline const QAbstractItemView* ViewOf(const QWidget* widget) {
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    auto* view = qobject_cast<const QAbstractItemView*>(parent);
    return view && view->viewport() == widget ? view : nullptr;
}

// A row the view shows whole, top to bottom: a row cut by the bottom edge of
// a list that scrolls is no text cut at the window's size.
inline bool RowInView(const QAbstractItemView& view, int row) {
    const QModelIndex index = view.model()->index(row, 0);
    const QRect rect = view.visualRect(index);
    return !rect.isEmpty() && rect.top() >= 0 && rect.bottom() < view.viewport()->height();
}

inline QString Describe(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("?");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

inline QString Rect(const QRectF& rect) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(rect.x(), 0, 'f', 1)
        .arg(rect.y(), 0, 'f', 1)
        .arg(rect.width(), 0, 'f', 1)
        .arg(rect.height(), 0, 'f', 1);
}

// The texts the window's shown controls hold and must show whole: labels,
// buttons and checks, edits, group titles, a combo box's choice, and of item
// views the headings and every column of the rows in view.
inline QStringList HeldTexts(QWidget& window) {
    QStringList held;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) && widget != &window)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text =
                Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText
                    ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                    : label->text();
            held.append(label->buddy() ? WithoutMnemonic(text) : text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A tool bar's button that shows its picture only: its text is its tip.
            auto* tool = qobject_cast<QToolButton*>(button);
            if (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull())
                held.append(WithoutMnemonic(button->text()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The line edit of a combo box shows the choice; its text is the box's.
            if (edit->echoMode() == QLineEdit::Normal)
                held.append(edit->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            held.append(WithoutMnemonic(group->title()));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (!combo->isEditable())
                held.append(combo->currentText());
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            if (header->orientation() == Qt::Horizontal && header->model()) {
                for (int section = 0; section < header->count(); ++section)
                    if (!header->isSectionHidden(section))
                        held.append(header->model()
                                        ->headerData(section, Qt::Horizontal, Qt::DisplayRole)
                                        .toString());
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            auto* table = qobject_cast<QTableView*>(view);
            const int columns = view->model()->columnCount(view->rootIndex());
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                if (!RowInView(*view, row))
                    continue;
                for (int column = 0; column < columns; ++column) {
                    if (table && (table->isColumnHidden(column) || table->columnWidth(column) == 0))
                        continue;
                    held.append(view->model()
                                    ->index(row, column, view->rootIndex())
                                    .data(Qt::DisplayRole)
                                    .toString());
                }
            }
        }
    }
    held.removeAll(QString());
    return held;
}

} // namespace paintedtexts_detail

// What the window, as it stands, fails to show of its texts: a text drawn
// beyond what the painter lets through (an edit scrolled to its end, a label
// narrower or lower than its text), a text elided, a text of a shown control
// never drawn (a column behind a scroll bar). Empty when every text shows
// whole.
inline QStringList CutTexts(QWidget& window) {
    using namespace paintedtexts_detail;
    TextRecordingDevice device(window);
    window.render(&device);
    QStringList cut;
    QString everything;
    constexpr double kSlack = 0.5;
    for (const PaintedText& painted : device.Items()) {
        everything += Squeezed(painted.text);
        if (painted.text.trimmed().isEmpty() || !painted.widget)
            continue;
        if (const QAbstractItemView* view = ViewOf(painted.widget)) {
            const QPoint centre = painted.widget->mapFrom(&window, painted.rect.center().toPoint());
            const QModelIndex index = view->indexAt(centre);
            if (index.isValid() && !RowInView(*view, index.row()))
                continue;
        }
        // The pixels the text covers, less a half pixel of rounding at each side.
        const QRectF inner = painted.rect.adjusted(kSlack, kSlack, -kSlack, -kSlack);
        const QRect pixels(
            QPoint(int(std::floor(inner.left())), int(std::floor(inner.top()))),
            QPoint(int(std::ceil(inner.right())) - 1, int(std::ceil(inner.bottom())) - 1));
        const bool whole = pixels.isEmpty() || (QRegion(pixels) - painted.clip).isEmpty();
        if (!whole) {
            cut.append(QStringLiteral("\"%1\" in %2 drawn at %3, shown %4")
                           .arg(painted.text, Describe(painted.widget), Rect(painted.rect),
                                Rect(painted.clip.boundingRect())));
        } else if (painted.text.contains(QChar(0x2026))) {
            cut.append(
                QStringLiteral("\"%1\" in %2 elided").arg(painted.text, Describe(painted.widget)));
        }
    }
    for (const QString& text : HeldTexts(window)) {
        // A text drawn in pieces (wrapped lines, runs of a layout) is found in
        // the run of everything drawn.
        const QString squeezed = Squeezed(text);
        if (!squeezed.isEmpty() && !everything.contains(squeezed))
            cut.append(QStringLiteral("\"%1\" not drawn").arg(text));
    }
    return cut;
}

// What the window's frame fails to show of its caption: the caption in the
// title bar's bold font, beside the frame's icon and buttons, must fit the
// window's width. Empty when it does.
inline QStringList CutCaption(const QWidget& window) {
    // The icon at the left and three buttons at the right, with their gaps.
    constexpr int kTitleBarFurniture = 100;
    QFont font = QApplication::font();
    font.setBold(true);
    const int needed =
        QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarFurniture;
    if (window.windowTitle().isEmpty() || window.width() >= needed)
        return {};
    return {QStringLiteral("caption \"%1\" needs %2 px, the window is %3 px wide")
                .arg(window.windowTitle())
                .arg(needed)
                .arg(window.width())};
}
