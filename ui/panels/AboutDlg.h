#pragma once

#include <QDialog>
#include <QString>

namespace korvo {

// "About Korvo": picture 310, the version line, the build's version and the
// licences of the libraries the program ships with.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // The program's version as the build knows it ("0.1").
    static QString BuildVersion();
    // The libraries the program uses and their licences, one per line.
    static QString LicenceText();
};

} // namespace korvo
