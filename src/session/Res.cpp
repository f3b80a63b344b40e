// SPDX-License-Identifier: MIT
#include "session/Res.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

#include "client/Data.h"
#include "platform/GlobalHotkey.h"
#include "storage/Settings.h"

namespace tarnix {

// The constructor sets this pointer. The destructor clears it only while it still points at that
// form.
TResForm* ResForm = nullptr;

namespace {

// Built-in connection pictures: a round lamp in the state's colour.
QPixmap Lamp(QColor color, int size = 32) {
    // The lamp is a transparent square with a radial gradient whose centre sits up and to the
    // left, which gives it a highlight. The pen width scales with the size: 32 gives 2 pixels. The
    // ellipse is inset by 2 on each side so that the pen is not clipped.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(size * 0.38, size * 0.35, size * 0.6);
    g.setColorAt(0, color.lighter(170));
    g.setColorAt(0.6, color);
    g.setColorAt(1, color.darker(160));
    p.setBrush(g);
    p.setPen(QPen(color.darker(200), size / 16.0));
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return pm;
}

// These three icons are shared by the static accessors and by the constructor, which may replace
// them with files.
struct IconSet {
    QIcon on, con, off;
    bool loaded = false;
};

// The built-in lamps are drawn on the first call only, while on is still null. Whatever the
// constructor puts into the static set later stays for the rest of the process.
IconSet& Icons() {
    static IconSet set;
    if (set.on.isNull()) {
        set.on = QIcon(Lamp(QColor(40, 170, 60)));
        set.con = QIcon(Lamp(QColor(230, 170, 30)));
        set.off = QIcon(Lamp(QColor(150, 150, 150)));
    }
    return set;
}

// The mark is a 16×16 picture chosen by name. A name that no branch knows gives a fully
// transparent picture.
QPixmap Mark(const QString& name) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto dot = [&](QColor c) {
        p.setBrush(c);
        p.setPen(c.darker(160));
        p.drawEllipse(QRectF(3, 3, 10, 10));
    };
    // Order matters here: VoiceYes, VoiceNo, SoundON and SoundOFF are tested before the wider
    // "Voice" prefix below. Otherwise they would be drawn as microphones.
    if (name == QLatin1String("OnLineImg"))
        dot(QColor(40, 170, 60));
    else if (name == QLatin1String("AwayImg"))
        dot(QColor(230, 170, 30));
    else if (name == QLatin1String("NAImg"))
        dot(QColor(200, 60, 40));
    else if (name == QLatin1String("BRBImg"))
        dot(QColor(60, 110, 210));
    else if (name == QLatin1String("InvImg"))
        dot(QColor(180, 180, 180));
    else if (name == QLatin1String("VoiceYes") || name == QLatin1String("VoiceNo") ||
             name == QLatin1String("SoundON") || name == QLatin1String("SoundOFF")) {
        // A loudspeaker: with waves when on (receiving, connected), struck through for VoiceNo.
        const bool on = name == QLatin1String("VoiceYes") || name == QLatin1String("SoundON");
        const QColor c = on ? QColor(40, 140, 60) : QColor(150, 150, 150);
        p.setPen(c.darker(140));
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(5, 6), QPointF(9, 2), QPointF(9, 14),
                                 QPointF(5, 10), QPointF(2, 10)}));
        p.setBrush(Qt::NoBrush);
        if (on) {
            p.setPen(QPen(c, 1.3));
            // Qt angles are in sixteenths of a degree. Both arcs run from -60° through 120°, so
            // the sound waves open to the right of the speaker.
            p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
            p.drawArc(QRectF(7, 3, 8, 10), -60 * 16, 120 * 16);
        }
        if (name == QLatin1String("VoiceNo")) {
            p.setPen(QPen(QColor(200, 40, 40), 1.8));
            p.drawLine(QPointF(2, 14), QPointF(14, 2));
        }
    } else if (name.startsWith(QLatin1String("Voice")) || name.startsWith(QLatin1String("Mic")) ||
               name == QLatin1String("SCapImage")) {
        // A microphone is grey when its name ends in "OFF" or is MicDisImg. The test is
        // case-sensitive.
        const bool off = name.endsWith(QLatin1String("OFF")) || name == QLatin1String("MicDisImg");
        const QColor c = off ? QColor(150, 150, 150) : QColor(40, 120, 200);
        p.setPen(QPen(c, 1.5));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(6, 2, 4, 8), 2, 2);
        p.setBrush(Qt::NoBrush);
        // The arc starts at 180° and spans 180° counterclockwise, through 270°. That draws the
        // lower half circle, the cradle under the microphone.
        p.drawArc(QRectF(4, 4, 8, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(8, 12), QPointF(8, 14));
    } else if (name.startsWith(QLatin1String("Video")) || name == QLatin1String("VCapImage")) {
        const QColor c =
            name.endsWith(QLatin1String("OFF")) ? QColor(150, 150, 150) : QColor(40, 120, 200);
        p.setBrush(c);
        p.setPen(c.darker(150));
        p.drawRect(QRectF(2, 5, 8, 6));
        p.drawPolygon(QPolygonF({QPointF(10, 8), QPointF(14, 5), QPointF(14, 11)}));
    } else if (name.startsWith(QLatin1String("Text"))) {
        const QColor c =
            name.endsWith(QLatin1String("Off")) ? QColor(150, 150, 150) : QColor(40, 120, 200);
        p.setPen(QPen(c, 1.5));
        for (int y : {4, 8, 12}) p.drawLine(QPointF(3, y), QPointF(13, y));
    } else if (name == QLatin1String("BanImage")) {
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.drawLine(QPointF(5, 11), QPointF(11, 5));
    } else if (name == QLatin1String("Lock")) {
        p.setPen(QPen(QColor(120, 90, 20), 1.6));
        p.setBrush(Qt::NoBrush);
        // The arc from 0° to 180° is the upper half, the lock's shackle. The two short lines below
        // carry it down to the body.
        p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
        p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
        p.setBrush(QColor(220, 170, 40));
        p.setPen(QColor(120, 90, 20));
        p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1.5, 1.5);
    } else if (name == QLatin1String("HandImg")) {
        p.setBrush(QColor(240, 200, 150));
        p.setPen(QColor(150, 100, 60));
        p.drawRoundedRect(QRectF(4, 6, 8, 8), 2, 2);
        for (int x : {4, 6, 8, 10}) p.drawRoundedRect(QRectF(x, 2, 2, 6), 1, 1);
    }
    return pm;
}

}  // namespace

QIcon TResForm::OnIcon() { return Icons().on; }
QIcon TResForm::ConIcon() { return Icons().con; }
QIcon TResForm::OffIcon() { return Icons().off; }

// Each name is drawn once and kept for the life of the process. Later calls return the cached
// picture.
QPixmap TResForm::Picture(const QString& name) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.insert(name, Mark(name));
    return *it;
}

TResForm::TResForm(TDM& dm, std::unique_ptr<GlobalHotkey> hotkeys)
    : QWidget(nullptr), dm_(dm), hotkeys_(hotkeys ? std::move(hotkeys) : CreateGlobalHotkey()) {
    ResForm = this;
    setObjectName(QStringLiteral("ResForm"));
    setWindowTitle(QStringLiteral("TarnixChat"));
    setAttribute(Qt::WA_DontShowOnScreen);

    const QString dir = dm_.ProgramDir();
    IconSet& icons = Icons();
    // on.ico replaces only the on icon. off.ico replaces both off and con, so with that file
    // present the connecting state looks the same as offline.
    if (QFileInfo::exists(dir + QStringLiteral("on.ico")))
        icons.on = QIcon(dir + QStringLiteral("on.ico"));
    if (QFileInfo::exists(dir + QStringLiteral("off.ico"))) {
        icons.off = QIcon(dir + QStringLiteral("off.ico"));
        icons.con = icons.off;
    }
    setWindowIcon(icons.on);

    // The signal is connected before Register, so a press right after registration reaches
    // onHotkey.
    connect(hotkeys_.get(), &GlobalHotkey::Pressed, this, &TResForm::onHotkey);
    const HotkeyFile hotkey = ReadHotkeyFile(std::filesystem::path(dir.toStdString()));
    hotkeyCode_ = hotkey.keyCode;
    // Key code 0 means the file names no hotkey. Then nothing is registered and HotkeyRegistered
    // is left untouched.
    if (hotkeyCode_ != 0) {
        const std::string& mod = hotkey.modifier;
        // Any modifier text other than CTRL, ALT or SHIFT registers the key without a modifier.
        hotkeyModifiers_ = mod == "CTRL"    ? GlobalHotkey::Control
                           : mod == "ALT"   ? GlobalHotkey::Alt
                           : mod == "SHIFT" ? GlobalHotkey::Shift
                                            : GlobalHotkey::NoModifier;
        const bool ok = hotkeys_->Register(MicHotkeyId, hotkeyCode_, hotkeyModifiers_);
        // This records the outcome, so the destructor unregisters only a hotkey that really was
        // registered.
        dm_.Settings.HotkeyRegistered = ok;
    }
}

TResForm::~TResForm() {
    if (dm_.Settings.HotkeyRegistered) {
        hotkeys_->Unregister(MicHotkeyId);
        dm_.Settings.HotkeyRegistered = false;
    }
    // A newer form may already have taken the global pointer. It is cleared only when it still
    // names this one.
    if (ResForm == this) ResForm = nullptr;
}

void TResForm::closeEvent(QCloseEvent* event) {
    // Listeners hear Closing before the widget's own close handling runs.
    emit Closing();
    QWidget::closeEvent(event);
}

void TResForm::onHotkey(int id) {
    // Other ids, such as FavoritesHotkeyId, are not handled here.
    if (id != MicHotkeyId) return;
    // The microphone belongs to the room window of ChatFormTable's current row; rooms
    // register their own reaction when they exist.
    if (dm_.Tables.ChatFormTable.Empty()) return;
    emit MicHotkeyPressed();
}

}  // namespace tarnix
