/*
 * Edits a chart title in a small tool window: its visibility, its text and its font. Changes go
 * straight into the title and are announced through the optional changed callback, so there is no
 * Cancel.
 */
#include "charts/plot/title_editor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "charts/plot/chart_data.h"
#include "charts/plot/style_editors.h"

namespace kestrane::plot {

// The title is changed through the member during the whole life of the window, so it must outlive
// it.
TitleEditor::TitleEditor(ChartTitle &title, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_title(title)
{
    setObjectName(QStringLiteral("TitleEditor"));
    setWindowTitle(tr("Title"));
    m_visible = new QCheckBox(tr("Visible"));
    m_visible->setObjectName(QStringLiteral("visible"));
    m_visible->setChecked(title.visible);
    m_text = new QPlainTextEdit(title.text);
    m_text->setObjectName(QStringLiteral("text"));
    auto *font = editorButton<Font, FontEditor>(tr("Font..."), "font", m_title.font,
                                                [this] { notify(); }, this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Qt reports the Close button as a rejection; here it simply ends the dialog, as the title is
    // already up to date.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);

    auto *main = new QVBoxLayout(this);
    main->addWidget(m_visible);
    main->addWidget(m_text);
    main->addWidget(font);
    main->addWidget(buttons);

    connect(m_visible, &QCheckBox::toggled, this, [this](bool on) {
        m_title.visible = on;
        notify();
    });
    // Connected after the initial text is set, so opening the window reports no change. Each later
    // edit stores the full plain text again.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        m_title.text = m_text->toPlainText();
        notify();
    });
}

void TitleEditor::notify()
{
    if (changed)
        changed();
}

} // namespace kestrane::plot
