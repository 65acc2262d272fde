/*
 * Adapts Qt's file dialog to a save request and applies the save rules before it may close. The
 * constructor sets up filters, suffix and starting path; changing the filter changes the suffix;
 * accept checks the path and either reports a problem or hands over to Qt. ChosenPath has a value
 * only after the dialog was accepted.
 */
#include "ui/panels/SaveFileDialog.h"

#include "ui/panels/SaveFileRules.h"

#include <QFileInfo>
#include <QMessageBox>

namespace korvo {

SaveFileDialog::SaveFileDialog(const SaveFileRequest& request, QWidget* parent)
    : QFileDialog(parent, QString::fromStdString(request.title)), request_(request)
{
    // Qt's own dialog everywhere, so the rules below hold on every desktop.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative of the request's flag, hence the inversion.
    setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);

    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << QString::fromStdString(NameFilterText(filter));
    setNameFilters(filters);
    // An index outside the list leaves Qt's own filter selection in place.
    if (request.initialFilter >= 0 && request.initialFilter < filters.size())
        selectNameFilter(filters.at(request.initialFilter));
    // Set by hand for the first filter, because the connection below serves later changes.
    setDefaultSuffix(QString::fromStdString(SuffixForFilter(request, request.initialFilter)));
    connect(this, &QFileDialog::filterSelected, this, &SaveFileDialog::OnFilterSelected);

    ShowInitialPath(request.initialPath);
}

void SaveFileDialog::ShowInitialPath(const std::string& path)
{
    if (path.empty())
        return;
    const QFileInfo info(QString::fromStdString(path));
    if (info.isDir()) {
        setDirectory(info.absoluteFilePath());
        return;
    }
    // For "/gone/a.wav" with no folder "/gone", the dialog keeps its current folder and still
    // proposes "a.wav".
    if (info.absoluteDir().exists())
        setDirectory(info.absolutePath());
    selectFile(info.fileName());
}

void SaveFileDialog::OnFilterSelected(const QString& filter)
{
    // An unknown filter gives -1, for which SuffixForFilter falls back to the request's default
    // extension.
    const int index = static_cast<int>(nameFilters().indexOf(filter));
    setDefaultSuffix(QString::fromStdString(SuffixForFilter(request_, index)));
}

std::optional<std::string> SaveFileDialog::ChosenPath() const
{
    const QStringList files = selectedFiles();
    if (result() != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first().toStdString();
}

void SaveFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const std::string path = files.first().toStdString();
        const SaveFileProblem problem = CheckSaveFile(request_, path);
        // A folder is let through because Qt's accept enters it instead of closing.
        if (problem != SaveFileProblem::None && problem != SaveFileProblem::IsFolder) {
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                            QString::fromStdString(SaveFileProblemText(problem, path)), QMessageBox::Ok,
                            this);
            // The text contains the path, and a name with markup in it must appear literally.
            box.setTextFormat(Qt::PlainText);
            box.exec();
            // Returning without the base accept keeps the dialog open for another try.
            return;
        }
    }
    // Opens a folder, or asks before replacing a file, then closes.
    QFileDialog::accept();
}

} // namespace korvo
