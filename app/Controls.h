// The window's elements: text labels that read "&" as an access-key mark,
// filled shapes, a picture, and flat buttons.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QWidget>

// A text label.  Its text is drawn as plain text, never as markup: a single
// "&" is hidden and underlines the next character, "&&" shows one "&".
// A fixed-size label cuts off text that does not fit at the box's edges;
// the others grow to fit their text, keeping their aligned edge in place.
class TLabel : public QWidget {
    Q_OBJECT
public:
    // How a label is drawn.  Name the fields that differ from the defaults:
    // {.Colour = White, .PixelSize = 16, .WordWrap = true}.
    struct TLook {
        QColor Colour;
        int PixelSize; // of its Verdana
        bool Bold = false;
        bool WordWrap = false;
        Qt::Alignment Align = Qt::AlignLeft; // within the box
        bool Transparent = true;             // otherwise on a black ground
        bool FixedSize = true;               // otherwise the label grows to fit its text
    };

    TLabel(const QString& name, const QRect& box, const QString& caption, const TLook& look, QWidget* parent);

    QString Caption() const { return Text; }
    // Replaces the text, and tells screen readers listening that it changed.
    void SetCaption(const QString& caption);

    // The text as it shows, as plain text: its access-key marks taken out
    // ("&&" shows one "&", a single "&" shows nothing) and CR LF read as one
    // line break.  What screen readers are given.
    QString Shown() const { return ShownText(Text); }
    static QString ShownText(const QString& caption);
    const TLook& Look() const { return LookOf; }

    // The flags the text is drawn with.
    int DrawFlags() const;

    // Whether the text needs more than the label shows of it: a line wider
    // than the box, or more lines than the part `shown` (in the label's own
    // coordinates; the whole box by default) holds whole.  A box always
    // holds its first line whole.
    bool CutOff(const QRect& shown) const;
    bool CutOff() const { return CutOff(rect()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Fit();
    void Announce(const QString& old);

    QString Text;
    TLook LookOf;
    QRect Box; // the box as laid out
};

// A filled rectangle with a one-pixel black outline.
class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(const QString& name, const QRect& box, const QColor& fill, QWidget* parent);

    const QColor& Fill() const { return FillOf; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor FillOf;
};

// A picture, drawn at its own size.
class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(const QString& name, const QPoint& at, const QPixmap& picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap Picture;
};

// A flat button: no face and no frame at rest; a thin raised edge while the
// pointer is over it, a thin sunken edge while it is held down, and then its
// caption or glyph moves one pixel right and down.  It never takes the focus.
// The pointer's back and forward buttons are the window's: a press of one
// goes on to the window as if the button were not there.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    TSpeedButton(const QString& name, const QRect& box, const QString& caption, QWidget* parent);
    TSpeedButton(const QString& name, const QRect& box, const QPixmap& glyph, QWidget* parent);

    // The picture drawn in place of a caption (none on a captioned button).
    const QPixmap& Glyph() const { return GlyphOf; }

signals:
    // A press of any mouse button over the button (the second press of a
    // double-click included), before anything else handles it.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
    // The pointer moved over the button, or anywhere while it holds a press.
    void MouseMove(Qt::KeyboardModifiers shift, QPoint at);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Setup(const QString& name, const QRect& box);

    QPixmap GlyphOf;
    bool Hover = false;
};
