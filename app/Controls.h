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
    struct TLook {
        QColor Colour;
        int PixelSize;
        bool Bold = false;
        bool WordWrap = false;
        Qt::Alignment Align = Qt::AlignLeft;
        bool Transparent = true;
        bool FixedSize = true; // otherwise the label grows to fit its text
    };

    TLabel(const QString& name, const QRect& box, const QString& caption, const TLook& look, QWidget* parent);

    QString Caption() const { return Text; }
    void SetCaption(const QString& caption);
    const TLook& Look() const { return LookOf; }

    // The flags the text is drawn with.
    int DrawFlags() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Fit();

    QString Text;
    TLook LookOf;
    QRect Box; // the box as laid out
};

// A filled rectangle with a one-pixel black outline.
class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(const QString& name, const QRect& box, const QColor& fill, QWidget* parent);
    QColor Fill;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A picture, drawn at its own size.
class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(const QString& name, const QPoint& at, const QPixmap& picture, QWidget* parent);
    QPixmap Picture;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A flat button: no face and no frame at rest; a thin raised edge while the
// pointer is over it, a thin sunken edge while it is held down, and then its
// caption or glyph moves one pixel right and down.  It never takes the focus.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    TSpeedButton(const QString& name, const QRect& box, const QString& caption, QWidget* parent);
    TSpeedButton(const QString& name, const QRect& box, const QPixmap& glyph, QWidget* parent);

    QPixmap Glyph;
    bool Hovered() const { return Hover; }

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
    bool Hover = false;
};
