/*
 * The widgets the window is built from: labels that draw their own caption, grow to fit it and
 * announce changes; shapes with a black one-pixel edge; fixed pictures; and flat buttons. Labels,
 * shapes and pictures ignore the mouse, so clicks pass through to what lies beneath them. A
 * caption should change only through SetCaption, which refits, repaints and announces the change,
 * matching the name the label's accessible interface reports. TSpeedButton emits its raw presses
 * and moves as signals before QAbstractButton handles them, and it tracks hover itself to draw a
 * raised or sunk bevel.
 */
#include "Controls.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

QFont Verdana(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

// ---- TLabel -------------------------------------------------------------------

TLabel::TLabel(const QString& name, const QRect& box, const QString& caption, const TLook& look, QWidget* parent)
    : QWidget(parent), Text(caption), LookOf(look), Box(box)
{
    setObjectName(name);
    setFont(Verdana(look.PixelSize, look.Bold));
    // Fit needs the font set just above, because it measures with fontMetrics().
    Fit();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An opaque label paints black behind its text; a transparent one shows whatever lies
    // underneath.
    if (!look.Transparent) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
    }
}

void TLabel::SetCaption(const QString& caption)
{
    // An unchanged caption triggers no refit, repaint or announcement.
    if (caption == Text)
        return;
    // The old text is kept for the update event, which carries both the old and the new shown
    // text.
    const QString old = std::exchange(Text, caption);
    Fit();
    update();
    Announce(old);
}

// The text update and the name change that screen readers listen for.
void TLabel::Announce(const QString& old)
{
    if (!QAccessible::isActive())
        return; // no assistive technology listens
    // Reports the whole shown text, from offset 0, as replaced.
    QAccessibleTextUpdateEvent text(this, 0, ShownText(old), Shown());
    QAccessible::updateAccessibility(&text);
    if (accessibleName().isEmpty()) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
}

QString TLabel::ShownText(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        // Drops mnemonic ampersands: "&Roll" becomes "Roll", "A && B" becomes "A & B", and a lone
        // "&" at the end vanishes. A CR before LF is dropped as well, so "x\r\ny" becomes "x\ny".
        if (c == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                shown += caption[++i];
            continue;
        }
        if (c == u'\r' && i + 1 < caption.size() && caption[i + 1] == u'\n')
            continue;
        shown += c;
    }
    return shown;
}

void TLabel::Fit()
{
    QRect box = Box;
    // The label only grows, never below Box. A right-aligned label grows leftwards and keeps its
    // right edge: with Box x=100 and width 50 (right 149), a needed width of 80 gives left
    // 149+1-80=70 and right still 149.
    if (!LookOf.FixedSize) {
        // Measured with TextShowMnemonic, so the ampersands that are not drawn take no room.
        const QSize needed = fontMetrics().size(Qt::TextShowMnemonic, Text);
        if (needed.width() > box.width()) {
            if (LookOf.Align & Qt::AlignRight)
                box.setLeft(box.right() + 1 - needed.width());
            else
                box.setWidth(needed.width());
        }
        box.setHeight(std::max(box.height(), needed.height()));
    }
    setGeometry(box);
}

int TLabel::DrawFlags() const
{
    // Text is always top-aligned, whatever vertical alignment the look gives.
    return static_cast<int>(LookOf.Align | Qt::AlignTop) | Qt::TextShowMnemonic |
           (LookOf.WordWrap ? Qt::TextWordWrap : 0);
}

bool TLabel::CutOff(const QRect& shown) const
{
    const QFontMetrics metrics = fontMetrics();
    // Alignment bits are removed so that boundingRect measures from the origin; the room's huge
    // height lets the text wrap without limit.
    const int flags = DrawFlags() & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
    const QRect room(0, 0, width(), std::numeric_limits<int>::max() / 2);
    // A line break at the end starts no line that shows.
    QString text = Text;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    const QRect needed = metrics.boundingRect(room, flags, text);
    const int line = metrics.boundingRect(room, flags, QStringLiteral("X")).height();
    // Rounds to whole lines. With a line height of 16 and a needed height of 33, (33+8)/16 = 2
    // lines; a shown height of 40 holds 2, so that text is not cut off.
    const int lines = (needed.height() + line / 2) / std::max(1, line);
    const int whole = std::max(1, shown.height() / std::max(1, line));
    return needed.width() > shown.width() || lines > whole;
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setFont(font());
    painter.setPen(LookOf.Colour);
    painter.drawText(rect(), DrawFlags(), Text);
}

// ---- TShape -------------------------------------------------------------------

TShape::TShape(const QString& name, const QRect& box, const QColor& fill, QWidget* parent)
    : QWidget(parent), FillOf(fill)
{
    setObjectName(name);
    setGeometry(box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A one-pixel black edge, then the fill inside it.
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), FillOf);
}

// ---- TImage -------------------------------------------------------------------

TImage::TImage(const QString& name, const QPoint& at, const QPixmap& picture, QWidget* parent)
    : QWidget(parent), Picture(picture)
{
    setObjectName(name);
    setGeometry(QRect(at, picture.size()));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, Picture);
}

// ---- TSpeedButton -------------------------------------------------------------

TSpeedButton::TSpeedButton(const QString& name, const QRect& box, const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
{
    Setup(name, box);
    setText(caption);
    setFont(Verdana(13, true));
}

TSpeedButton::TSpeedButton(const QString& name, const QRect& box, const QPixmap& glyph, QWidget* parent)
    : QAbstractButton(parent), GlyphOf(glyph)
{
    Setup(name, box);
}

void TSpeedButton::Setup(const QString& name, const QRect& box)
{
    setObjectName(name);
    setGeometry(box);
    // Clicking never takes the keyboard focus from other controls.
    setFocusPolicy(Qt::NoFocus);
    // Moves then arrive without a press, which hover tracking and MouseMove need.
    setMouseTracking(true);
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool down = isDown();
    // A raised bevel (light at top and left) on hover, a sunk one while pressed.
    if (down || (Hover && isEnabled())) {
        const QColor light(255, 255, 255), dark(128, 128, 128);
        const QRect r = rect(); // right() and bottom() are the last column and row
        painter.setPen(down ? dark : light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(down ? light : dark);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    // Content moves down and right by one pixel while pressed.
    const QPoint shift = down ? QPoint(1, 1) : QPoint(0, 0);
    if (!GlyphOf.isNull()) {
        // The logical size centres high-DPI glyphs correctly.
        const QSize size = GlyphOf.deviceIndependentSize().toSize();
        const QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
        painter.drawPixmap(at + shift, GlyphOf);
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(Qt::white);
        painter.drawText(rect().translated(shift), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Ignored, so the back and forward buttons reach the parent.
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        event->ignore();
        return;
    }
    // Listeners see the press before QAbstractButton acts on it.
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
    QAbstractButton::mousePressEvent(event);
}

void TSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click is a press like any other.
    mousePressEvent(event);
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a press holds the pointer, moves go on arriving after it has left
    // the button, and no leave comes until the release.
    const bool over = rect().contains(event->position().toPoint());
    // Repaints only when hover changes.
    if (over != Hover) {
        Hover = over;
        update();
    }
    emit MouseMove(event->modifiers(), event->position().toPoint());
    QAbstractButton::mouseMoveEvent(event);
}

void TSpeedButton::enterEvent(QEnterEvent* event)
{
    Hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TSpeedButton::leaveEvent(QEvent* event)
{
    Hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
