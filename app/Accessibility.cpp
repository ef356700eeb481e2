/*
 * Registers a Qt accessibility factory that gives the window's own widgets roles a screen reader
 * understands: labels become read-only static text with a text interface, pictures become
 * graphics, shapes become separators and the history window becomes a plain window. A caption is
 * joined to its value line only through a dynamic property that holds a QPointer to the caption. A
 * label's relations are worked out from that property each time they are asked for: a value line
 * reports its caption as Label, and a caption scans its siblings for the lines that point back to
 * it.
 */
#include "Accessibility.h"

#include "Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace accessibility {

namespace {

// The dynamic property on a value line that points to its caption.
constexpr char kCaption[] = "quillovarCaption";

// The caption that labels `value`, or null.
QWidget* CaptionOf(const QWidget* value)
{
    // A widget without the property gives an empty QVariant, and so a null QPointer. A caption
    // that has been destroyed also reads as null, because QPointer clears itself.
    return value->property(kCaption).value<QPointer<QWidget>>().data();
}

// A label is static text whose name and text are what it shows.  A value line
// is labelled by its caption; a caption labels its value line.
class TLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TLabelAccessible(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    TLabel* Label() const { return static_cast<TLabel*>(widget()); }
    QString Shown() const { return Label()->Shown(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            // A name the window set explicitly wins. Otherwise the name is the shown text, so it
            // follows every caption change, which is why TLabel::Announce sends NameChanged only
            // when accessibleName() is empty.
            return name.isEmpty() ? Shown() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        // match is a set of flags, so one call can collect both Label and Labelled relations.
        if (match & QAccessible::Label) {
            if (QWidget* caption = CaptionOf(widget()))
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(caption))
                    rels.append({iface, QAccessible::Label});
        }
        if ((match & QAccessible::Labelled) && widget()->parentWidget()) {
            // The join is found only between a caption and value lines that share the caption's
            // parent widget.
            for (QObject* sibling : widget()->parentWidget()->children()) {
                auto* value = qobject_cast<QWidget*>(sibling);
                if (value && CaptionOf(value) == widget())
                    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(value))
                        rels.append({iface, QAccessible::Labelled});
            }
        }
        return rels;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast adjusts the pointer to the QAccessibleTextInterface base; returning `this`
        // uncast would point at the wrong subobject.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The text: read-only, no selection, no caret.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = Shown();
        // Offsets are clamped to the shown text, and an end of -1 means "to the end". With
        // "Target" (6 characters), text(2, -1) gives "rget", text(4, 2) raises the end to 4 and
        // gives "", and text(-3, 100) gives the whole word.
        startOffset = qBound(0, startOffset, int(shown.size()));
        endOffset = endOffset < 0 ? int(shown.size()) : qBound(startOffset, endOffset, int(shown.size()));
        return shown.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Shown().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports a single attribute run over the whole text, and that run has no attributes.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        Q_UNUSED(offset);
        return QString();
    }
};

// The logo is a picture with the name it shows; the band and the rule are
// separators, which screen readers pass over.
class TPictureAccessible : public QAccessibleWidget {
public:
    explicit TPictureAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}
};

class TShapeAccessible : public QAccessibleWidget {
public:
    explicit TShapeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Separator) {}
};

// Qt passes the object's class name as the key, so each cast matches the class it was named for.
// Returning null leaves the object to Qt's own interfaces.
QAccessibleInterface* Factory(const QString& key, QObject* object)
{
    if (key == QLatin1String("TLabel"))
        return new TLabelAccessible(static_cast<TLabel*>(object));
    if (key == QLatin1String("TImage"))
        return new TPictureAccessible(static_cast<QWidget*>(object));
    if (key == QLatin1String("TShape"))
        return new TShapeAccessible(static_cast<QWidget*>(object));
    // The history window is an ordinary window, and reads as one.
    if (key == QLatin1String("THistoryWindow"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void Install()
{
    // A function-local static is initialised only once, even across threads, so repeated calls
    // never register the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void LabelledBy(QWidget* value, QWidget* caption)
{
    // A null caption stores a null pointer, which reads back as "no caption" and so removes the
    // join.
    value->setProperty(kCaption, QVariant::fromValue(QPointer<QWidget>(caption)));
}

} // namespace accessibility
