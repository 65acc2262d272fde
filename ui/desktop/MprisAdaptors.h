/*
 * Declares the two adaptors through which Qt exposes the program as an MPRIS player. Qt reads the
 * interface name from the class info, serves the Q_PROPERTY entries as D-Bus properties and the
 * public slots as methods, so names and signatures here are the wire format. Answers that cannot
 * change are inline constants; the others come from the model both adaptors share.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace korvo {

class CMediaPlayerModel;

// org.mpris.MediaPlayer2: the program as a whole.
class CMprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    // The parent must be the object registered on the bus, since Qt finds adaptors among that
    // object's children. It also owns and deletes them.
    CMprisRootAdaptor(QObject* parent, CMediaPlayerModel& model);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Korvo"); }
    // By the MPRIS convention this is the base name of the program's .desktop file, without the
    // extension; desktops use it to find the icon and the launcher.
    QString DesktopEntry() const { return QStringLiteral("korvo"); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    // Held by reference, so the model must outlive the adaptor.
    CMediaPlayerModel& model_;
};

// org.mpris.MediaPlayer2.Player: what plays and the transport commands.
class CMprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    CMprisPlayerAdaptor(QObject* parent, CMediaPlayerModel& model);

    QString PlaybackStatus() const;
    // Serves Rate, MinimumRate and MaximumRate alike; equal limits of 1.0 tell clients that the
    // speed cannot be changed.
    double Rate() const { return 1.0; }
    // Rate is declared writable, so a write of a double succeeds but has no effect, and the next
    // read gives 1.0 again.
    void SetRate(double) {}
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double level);
    // No playing position is tracked; it reads 0 throughout, in keeping with CanSeek being false.
    qlonglong Position() const { return 0; }
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const { return false; }
    // Must stay true for the other abilities to count: under MPRIS, clients take a false
    // CanControl to mean that none of the transport controls work.
    bool CanControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

signals:
    void Seeked(qlonglong position);

private:
    CMediaPlayerModel& model_;
};

} // namespace korvo
