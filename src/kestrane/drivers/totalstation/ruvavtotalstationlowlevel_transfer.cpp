// The total-station driver's file transfers: files fetched from the
// station in numbered blocks of hexadecimal text, the scan hand-over to the
// host and the photos of its cameras.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavpointprocessor.h"
#include "kestrane/drivers/totalstation/ruvavscannersdk.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/drivers/totalstation/scanfilecodec.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace {

// The request numbers go in pairs: 23303 sets up what 23304 fetches in blocks of 450, and 23313
// sets up what 23314 fetches in blocks of 1800. SetupDownload and DownloadBlocks must therefore be
// given the same largeBlocks value.
constexpr int kSmallBlockSetUp = 23303;
constexpr int kSmallBlock = 23304;
constexpr int kLargeBlockSetUp = 23313;
constexpr int kLargeBlock = 23314;
constexpr int kSmallBlockSize = 450;
constexpr int kLargeBlockSize = 1800;
// A network transfer shorter than this shows no progress window.
constexpr int kNetworkProgressBlocks = 20;
constexpr int kInternalMemory = 0;
constexpr int kSdCard = 4;
// This is the memory type as the scan parameters give it, whereas kSdCard is the device number
// used in file requests. DownloadScanToHost translates one into the other, and they must not be
// mixed up.
constexpr int kSdCardMemoryType = 2;
constexpr int kScanFileType = 175;
constexpr int kOverviewPhotoType = 171;
constexpr int kTelescopePhotoType = 173;
constexpr int kTelescopeCamera = 1;

const QString kPhotoName = QStringLiteral("UlvoPhoto");

// A translated text followed by what it is about.
QString About(const char* text, const QString& subject) {
    return QString::asprintf("%s: %s", Tr(text).toLatin1().constData(),
                             subject.toLatin1().constData());
}

// A name the station gives that may stand as a file in a folder of ours.
bool IsPlainFileName(const QString& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    return !StringHelper::IsBlank(name) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral("..")) &&
           name != QStringLiteral(".");
}

// The CR is still there if the first field is also the last: "12" with a CR and "12,0" with a CR
// both give "12".
QString FirstField(const QString& fields) {
    QString field = fields.section(QLatin1Char(','), 0, 0);
    if (field.endsWith(QLatin1Char('\r')))
        field.chop(1);
    return field;
}

} // namespace

bool RuvavTotalStationLowLevel::AbortDownload() {
    const HookSuspension suspension(link);
    return Request(GeoCom::AbortDownload()).Ok();
}

// Announces the file to the station and learns how many blocks it has. Success needs a count that
// is not blank, yet the count itself may be zero, which the caller has to check.
bool RuvavTotalStationLowLevel::SetupDownload(const int& device, const int& fileType,
                                              const QString& fileName, const bool& largeBlocks,
                                              int& blockCount, QString& diagnostic) {
    const HookSuspension suspension(link);
    blockCount = 0;
    diagnostic.clear();
    const int rpc = largeBlocks ? kLargeBlockSetUp : kSmallBlockSetUp;
    const int blockSize = largeBlocks ? kLargeBlockSize : kSmallBlockSize;
    const Reply reply = Request(GeoCom::SetUpDownload(rpc, device, fileType, fileName, blockSize));
    bool ok = false;
    if (reply.Ok()) {
        const QString count = FirstField(reply.fields);
        if (!StringHelper::IsBlank(count)) {
            blockCount = GeoCom::ReadInt(count);
            ok = true;
        }
    }
    // The diagnostic is filled in on success too, so text in it is no sign of a failure.
    diagnostic =
        QString::asprintf("Cmd: %d Dev: %d File: %d \"%s\" Block: %d Code: %d", rpc, device,
                          fileType, fileName.toLatin1().constData(), blockSize, reply.returnCode);
    return ok;
}

// Fetches the blocks in order and appends each to the file, which the caller must have opened for
// writing. A missing file, a refused or unreadable block, a short write or a stop gives false, and
// whatever was written until then stays in the file.
bool RuvavTotalStationLowLevel::DownloadBlocks(const int& blockCount, const bool& showProgress,
                                               const bool& largeBlocks, QFile* file,
                                               QString& diagnostic) {
    diagnostic.clear();
    if (!file)
        return false;
    const HookSuspension suspension(link);
    // A stop left from an earlier operation would otherwise end the transfer before its first
    // block.
    stopFlag = false;
    std::unique_ptr<UlvoProgress> progress;
    if (showProgress) {
        progress = std::make_unique<UlvoProgress>(Tr("Device File Transfer..."), 0, 0);
        progress->Start(Tr("Device File Transfer..."));
        ProcessWaitingMessages();
    }
    const int rpc = largeBlocks ? kLargeBlock : kSmallBlock;
    // Blocks are numbered from 1, so a count of 3 asks for 1, 2 and 3.
    for (int block = 1; block <= blockCount && !stopFlag; ++block) {
        if (progress)
            progress->SetMsg(QString::asprintf("%s %d %s %d",
                                               Tr("Transferring Block").toLatin1().constData(),
                                               block, Tr("of").toLatin1().constData(), blockCount));
        const Reply reply = Request(GeoCom::DownloadBlock(rpc, block));
        if (!reply.Ok()) {
            diagnostic =
                QString::asprintf("Cmd: %d Block: %d Code: %d", rpc, block, reply.returnCode);
            return false;
        }
        // The whole reply is decoded rather than its first field, so that a stray comma makes the
        // block fail instead of shortening it unnoticed.
        QString text = reply.fields;
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        QByteArray bytes;
        // A comma, an odd digit count or a character that is no hexadecimal
        // digit: the block cannot be trusted.
        if (!ScanFileCodec::DecodeHexBlock(text, bytes)) {
            diagnostic = QString::asprintf("Cmd: %d Block: %d (Invalid)", rpc, block);
            stopFlag = true;
            break;
        }
        // A short write would leave a gap in the file, so the transfer ends here.
        if (file->write(bytes) != bytes.size())
            return false;
        if (progress)
            progress->Update(block, blockCount);
    }
    // A stop during the last block also counts as a failure, although the block was written.
    return !stopFlag;
}

// Deletes the files that match the pattern and gives the number the station reports. On failure
// count is left as the caller set it.
bool RuvavTotalStationLowLevel::DeleteDeviceFiles(const int& device, const int& fileType,
                                                  const QString& namePattern, int& count) {
    const HookSuspension suspension(link);
    const Reply reply = Request(GeoCom::DeleteFiles(device, fileType, namePattern));
    if (!reply.Ok())
        return false;
    count = GeoCom::ReadInt(FirstField(reply.fields));
    return true;
}

// Fetches one file into the given folder under the name it has on the station. The steps are an
// abort, the set-up, the blocks and a closing abort. A true result means that every block was
// decoded and written.
bool RuvavTotalStationLowLevel::TransferDeviceFile(int device, int fileType,
                                                   const QString& fileName,
                                                   const QTemporaryDir& folder,
                                                   QString& diagnostic) {
    diagnostic.clear();
    // The name comes from outside and becomes part of a local path, so it must not be able to lead
    // out of the folder.
    if (!IsPlainFileName(fileName)) {
        diagnostic =
            QString::asprintf("Refused file name: \"%s\"", fileName.toLatin1().constData());
        return false;
    }
    const HookSuspension suspension(link);
    const bool largeBlocks = IsNetworkLink();
    int blockCount = 0;
    bool transferred = false;
    // Set-up is tried only once the station has accepted the abort. A block count of zero ends the
    // transfer as a failure, and no local file is created.
    if (AbortDownload() &&
        SetupDownload(device, fileType, fileName, largeBlocks, blockCount, diagnostic) &&
        blockCount != 0) {
        // In tool bar mode, small-block transfers show the window at any length and network
        // transfers from 20 blocks on: 19 blocks show none.
        const bool showProgress =
            Units::toolBarModeOn && !(largeBlocks && blockCount < kNetworkProgressBlocks);
        QFile file(folder.filePath(fileName));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            transferred = DownloadBlocks(blockCount, showProgress, largeBlocks, &file, diagnostic);
            // The abort is sent after a complete transfer as well as after a broken one, and its
            // reply does not change the result.
            AbortDownload();
            file.close();
        }
    }
    return transferred;
}

// Carries one scan file from the station to the host: it fetches the file, converts it to points,
// reads and hands these over, then deletes the local and the station's copy. The temporary folder
// lives only as long as this call, so nothing may keep a path into it.
bool RuvavTotalStationLowLevel::DownloadScanToHost(int memoryType, QString stationPath) {
    bool result = false;
    QString stationFolder;
    QString fileName;
    const QTemporaryDir folder;
    if (StringHelper::ExtractDirectoryAndFilenameFromPath(stationPath, stationFolder, fileName) &&
        folder.isValid()) {
        const int device = memoryType == kSdCardMemoryType ? kSdCard : kInternalMemory;
        bool transferred = false;
        // Outside tool bar mode the user is asked after each failure and may retry without limit.
        // In tool bar mode there is one attempt and no question.
        for (;;) {
            QString diagnostic;
            transferred = TransferDeviceFile(device, kScanFileType, fileName, folder, diagnostic);
            if (transferred || Units::toolBarModeOn)
                break;
            QString message = About("Failed to transfer file from device", stationPath) +
                              QStringLiteral("\n") + Tr("Attempt transfer again?");
            if (!StringHelper::IsBlank(diagnostic))
                message += QStringLiteral("\n") + diagnostic;
            if (AfxMessageBox(message, MB_YESNO) != IDYES)
                break;
        }
        if (transferred) {
            result = true;
            if (!RuvavScannerSDK::ConvertSdbToPts(folder.path().toLocal8Bit().constData(),
                                                  fileName.toLocal8Bit().constData())) {
                AfxMessageBox(About("Failed to convert Ruvav SDB to Points", fileName));
                result = false;
            } else {
                // Only the last extension is replaced: "a.b.sdb" leads to "a.b.pts", and a name
                // without a dot just gets ".pts" added.
                const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
                const QString ptsPath = folder.filePath((dot < 0 ? fileName : fileName.left(dot)) +
                                                        QStringLiteral(".pts"));
                VXIPScanStripeCloudE57 cloud;
                RuvavPointProcessor reader;
                // A file that does not read whole is reported as an empty one:
                // its points never reach the host.
                if (reader.ReadPtsFile(ptsPath, cloud) && cloud.GetTotalPointCount() > 0) {
                    // The filled cloud goes out with false, then an empty one follows with true.
                    // The points are cleared in between, as they are not needed again.
                    OnLineScannerMeasurementE57ForVX(cloud, false);
                    cloud.ClearData();
                    VXIPCloud empty;
                    OnScannerMeasurementForVX(empty, true);
                } else {
                    AfxMessageBox(About("Failed to send points file to VX", ptsPath));
                    result = false;
                }
                QFile::remove(ptsPath);
            }
            QFile::remove(folder.filePath(fileName));
            int count = 0;
            // The trailing asterisk makes a pattern that starts with the scan's full file name. A
            // failed deletion is reported but leaves the result as it is.
            if (!DeleteDeviceFiles(device, kScanFileType, fileName + QStringLiteral("*"), count))
                AfxMessageBox(About("Failed to delete file from device", stationPath));
        }
    }
    VXIPCloud empty;
    // This empty cloud is sent on every path, also when nothing was transferred.
    OnScannerMeasurementForVX(empty, false);
    return result;
}

// Sets up the camera and takes one picture, which stays on the station until TakePhoto fetches it.
// Window, image name and the shot itself must each be accepted.
bool RuvavTotalStationLowLevel::CaptureDeviceImage(const int& camera, const int& imageMode,
                                                   const int& value2, const int& value3,
                                                   const QString& imageName) {
    const HookSuspension suspension(link);
    if (!Request(GeoCom::PhotoWindow(camera, imageMode, value2, value3)).Ok())
        return false;
    const Reply compression = Request(GeoCom::PhotoCompression(camera));
    // The resolution is set only if the station answered the compression request with an error
    // code. A reply that could not be parsed does not lead here, and neither request can fail the
    // capture.
    if (compression.parsed && compression.returnCode != 0)
        Request(GeoCom::PhotoResolution(camera, 1));
    if (!Request(GeoCom::PhotoImageName(camera, imageName, 1)).Ok())
        return false;
    return Request(GeoCom::TakePhoto(camera)).Ok();
}

// Takes a picture, fetches it through a temporary folder and loads it into image. The result is
// true only if the image loads, whatever becomes of the clean-up.
bool RuvavTotalStationLowLevel::TakePhoto(const int& camera, QImage& image) {
    // A measurement in progress refuses the photo before the timers are stopped, so there is
    // nothing to restore.
    if (measuringState != stateIdle)
        return false;
    BeginDeviceOperation();
    bool result = false;
    const QTemporaryDir folder;
    if (CaptureDeviceImage(camera, camera == kTelescopeCamera ? 3 : 4, 0, 0, kPhotoName) &&
        folder.isValid()) {
        // The capture passes the bare name, while the file is fetched with a number and extension
        // added: "UlvoPhoto00001.jpg".
        const QString stationName = kPhotoName + QStringLiteral("00001.jpg");
        // The type must match the camera for the fetch, unlike for the deletion below.
        const int fileType = camera == kTelescopeCamera ? kTelescopePhotoType : kOverviewPhotoType;
        QString diagnostic;
        if (TransferDeviceFile(kSdCard, fileType, stationName, folder, diagnostic)) {
            const QString local = folder.filePath(stationName);
            result = image.load(local);
            QFile::remove(local);
            int count = 0;
            // The station files every photo under the overview camera's type.
            if (!DeleteDeviceFiles(kSdCard, kOverviewPhotoType, kPhotoName + QStringLiteral("*"),
                                   count))
                AfxMessageBox(About("Failed to delete file from device", kPhotoName));
        } else {
            QString message = About("Failed to transfer file from device", kPhotoName);
            if (!StringHelper::IsBlank(diagnostic))
                message += QStringLiteral("\n") + diagnostic;
            AfxMessageBox(message);
        }
    }
    EndDeviceOperation();
    return result;
}
