/*
 * Builds the About box once, in the constructor: the picture on the left, the version and licence
 * texts on the right, the OK button below. The texts come from two static functions that can be
 * called without a dialog.
 */
#include "ui/panels/AboutDlg.h"

#include "ui/panels/DialogButtons.h"
#include "ui/skin/ArtTable.h"
#include "ui/skin/SkinArt.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#ifndef KORVO_VERSION
// Stands in when the build defines no version. Any definition must be a quoted string, because
// QStringLiteral in BuildVersion accepts nothing but a literal.
#define KORVO_VERSION "unknown"
#endif

namespace korvo {

namespace {

QLabel* MakePicture(QWidget* parent)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("1123"));
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // On a display that scales, the picture drawn at twice its size.
    const int number = ArtNumber(Art::AboutPicture);
    const QImage picturePixels = SkinArt::LoadPicture(number);
    // The scale factor is read once, as the label is made, so the pixmap is fitted to the display
    // of that moment.
    const QPixmap art = QPixmap::fromImage(
        SkinArt::ForDevice(picturePixels, SkinArt::LoadSharpPicture(number), picture->devicePixelRatioF()));
    picture->setPixmap(art);
    picture->setVisible(!art.isNull()); // without the art the box shows no empty frame
    return picture;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Korvo"));

    auto* title = new QLabel(QStringLiteral("Korvo vers. 1.0.52"), this);
    auto* build = new QLabel(QStringLiteral("Build %1").arg(BuildVersion()), this);
    build->setObjectName(QStringLiteral("buildVersion"));
    auto* licences = new QLabel(LicenceText(), this);
    licences->setObjectName(QStringLiteral("licences"));
    // As rich text the line breaks would run together; plain text keeps one library per line.
    licences->setTextFormat(Qt::PlainText);
    licences->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont small = licences->font();
    // Nine tenths of the dialog's own font: 10 points become 9.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    licences->setFont(small);

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(build);
    texts->addSpacing(8);
    texts->addWidget(licences);
    // The stretch takes the spare height, which keeps the texts at the top beside a taller
    // picture.
    texts->addStretch();

    auto* top = new QHBoxLayout;
    // Stretch 0 here against 1 for the texts: spare width goes to the texts and the picture keeps
    // its own.
    top->addWidget(MakePicture(this), 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(texts, 1);

    QDialogButtonBox* buttons = MakeDialogButtons(*this, QStringLiteral("OK"), false);
    buttons->setCenterButtons(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::BuildVersion()
{
    return QStringLiteral(KORVO_VERSION);
}

QString CAboutDlg::LicenceText()
{
    // qVersion() names the Qt library loaded at run time, which can be newer than the one built
    // against.
    return QStringLiteral("Built with:\n"
                          "Qt %1 \u2014 GNU LGPL v3\n"
                          "GStreamer and its plug-ins \u2014 GNU LGPL v2.1 or later\n"
                          "FFmpeg (gst-libav, WMA encoding) \u2014 GNU LGPL v2.1 or later\n"
                          "libopus \u2014 BSD 3-clause\n"
                          "libudev (systemd) \u2014 GNU LGPL v2.1 or later")
        .arg(QString::fromLatin1(qVersion()));
}

} // namespace korvo
