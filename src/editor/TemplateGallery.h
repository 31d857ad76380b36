#pragma once

#include "model/RenamerTemplate.h"

#include <QDialog>
#include <QList>

#include <optional>

class QPushButton;
class QStandardItemModel;
class QTreeView;

// The dialog "New Renamer from Template": the templates it is given, in sections by group,
// each with its name, summary and an example before and after. It hands the chosen template
// to its presenter (addRequested) and never closes itself: Cancel, Escape and the window's
// close button report a cancel (cancelRequested), and the presenter decides.
class TemplateGallery final : public QDialog
{
    Q_OBJECT

public:
    explicit TemplateGallery(QList<RenamerTemplate> templates, QWidget *parent = nullptr);
    ~TemplateGallery() override;

    const QList<RenamerTemplate> &templates() const { return m_templates; }
    // Offers `templates` from now on, as the model server comes and goes while the gallery is
    // open. The selected template stays selected while it is still offered, and the rows in
    // view stay where they stand unless a row comes or goes among them.
    void setTemplates(QList<RenamerTemplate> templates);
    // The first offered template whose id the selected row holds; none without a selection.
    std::optional<RenamerTemplate> selectedTemplate() const;
    // Hands the selected template to the presenter; nothing without a selection.
    void addSelected();

    // Reports the cancel; the dialog stays open until its presenter closes it.
    void reject() override;

signals:
    // The user chose a template: with Add Renamer, Return, or a double-click on its row.
    void addRequested(const RenamerTemplate &chosen);
    void cancelRequested();

private:
    void fillList();
    std::optional<RenamerTemplate> templateAt(const QModelIndex &index) const;
    void addTemplateAt(const QModelIndex &index);
    void updateAddButton();

    QList<RenamerTemplate> m_templates;
    QStandardItemModel *m_model = nullptr;
    QTreeView *m_list = nullptr;
    QPushButton *m_addButton = nullptr;
};

// Carried by addRequested, so that queued connections and signal spies can hold it.
Q_DECLARE_METATYPE(RenamerTemplate)
