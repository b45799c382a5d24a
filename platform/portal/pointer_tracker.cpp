#include <glib.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>

#include "platform/portal/pipewire_library.h"
#include "platform/portal/portal_session.h"

namespace klikomat {

namespace {

// The cursor's picture comes with its position; mutter sends the metadata only
// when it can hold a 384 x 384 picture, whether or not one comes.
constexpr std::uint32_t CursorMetaSize(std::uint32_t side) {
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + side * side * 4;
}

// What the UI thread needs to hear a move: shared with the callbacks posted
// to it, which may run after the tracker is gone.
struct MoveNotice {
    std::function<void()> onMoved;  // touched on the UI thread only
    std::atomic<bool> pending{false};
};

void TellOfMove(const std::shared_ptr<MoveNotice>& moved);

// One monitor's cast, read for its cursor metadata alone.
struct CastReader {
    class PortalPointerTracker* tracker = nullptr;
    const PipeWireLibrary* pw = nullptr;
    std::size_t index = 0;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    ScreenSize video;  // the cast's picture size once negotiated
};

class PortalPointerTracker final : public PointerTracker {
public:
    explicit PortalPointerTracker(std::shared_ptr<PortalSession> session)
        : m_session(std::move(session)), m_notice(std::make_shared<MoveNotice>()) {
        m_session->OnPointerPlaced([notice = m_notice] { TellOfMove(notice); });
    }
    ~PortalPointerTracker() override;

    void Watch(std::function<void()> onMoved) override {
        const bool watching = static_cast<bool>(onMoved);
        m_notice->onMoved = std::move(onMoved);
        if (watching) Connect();
    }

    std::optional<ScreenPoint> Position() override {
        Connect();
        if (!m_session->Open()) return std::nullopt;
        return m_session->SeenPointer();
    }

    // On the PipeWire thread: a cast saw the pointer at a pixel of its
    // picture, or (without a pixel) saw it leave.
    void Seen(const CastReader& reader, std::optional<ScreenPoint> videoPixel);

private:
    void Connect();

    std::shared_ptr<PortalSession> m_session;
    std::shared_ptr<MoveNotice> m_notice;
    bool m_connected = false;
    const PipeWireLibrary* m_pw = nullptr;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    std::vector<std::unique_ptr<CastReader>> m_readers;
    // The cast that last saw the pointer (PipeWire thread only).
    std::optional<std::size_t> m_holder;
};

void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* reader = static_cast<CastReader*>(data);
    if (param == nullptr || id != SPA_PARAM_Format) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    reader->video = {static_cast<std::int32_t>(info.size.width), static_cast<std::int32_t>(info.size.height)};

    std::uint8_t buffer[256];
    spa_pod_builder builder = __extension__ SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[] = {static_cast<const spa_pod*>(__extension__ spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(384), CursorMetaSize(1), CursorMetaSize(1024))))};
    reader->pw->streamUpdateParams(reader->stream, params, 1);
}

void OnProcess(void* data) {
    auto* reader = static_cast<CastReader*>(data);
    // Only the newest buffer matters; older ones go straight back.
    pw_buffer* newest = nullptr;
    while (pw_buffer* next = reader->pw->streamDequeueBuffer(reader->stream)) {
        if (newest != nullptr) reader->pw->streamQueueBuffer(reader->stream, newest);
        newest = next;
    }
    if (newest == nullptr) return;
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(newest->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    // An id of 0 means no news about the cursor in this buffer.
    if (cursor != nullptr && spa_meta_cursor_is_valid(cursor)) {
        const ScreenPoint pixel{cursor->position.x, cursor->position.y};
        const bool inside = pixel.x >= 0 && pixel.y >= 0 && pixel.x < reader->video.width &&
                            pixel.y < reader->video.height;
        reader->tracker->Seen(*reader, inside ? std::optional(pixel) : std::nullopt);
    }
    reader->pw->streamQueueBuffer(reader->stream, newest);
}

const pw_stream_events kCastEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.param_changed = OnParamChanged;
    events.process = OnProcess;
    return events;
}();

void PortalPointerTracker::Seen(const CastReader& reader, std::optional<ScreenPoint> videoPixel) {
    const std::size_t index = reader.index;
    const PortalStream& stream = m_session->Streams()[index];
    std::optional<ScreenPoint> position;
    if (videoPixel) {
        // A scaled monitor casts more pixels than it covers in the layout.
        const auto scale = [](std::int32_t pixel, std::int32_t layout, std::int32_t video) {
            return video > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(pixel) * layout / video) : pixel;
        };
        position = ScreenPoint{stream.position.x + scale(videoPixel->x, stream.size.width, reader.video.width),
                               stream.position.y + scale(videoPixel->y, stream.size.height, reader.video.height)};
        m_holder = index;
    } else if (m_holder == index) {
        m_holder.reset();
    } else {
        return;  // another monitor has it
    }
    m_session->SetSeenPointer(position);
    TellOfMove(m_notice);
}

// Runs the watcher on the UI thread, once for however many moves come
// before it runs.
void TellOfMove(const std::shared_ptr<MoveNotice>& moved) {
    if (moved->pending.exchange(true)) return;
    auto* notice = new std::shared_ptr<MoveNotice>(moved);
    // The default context is the UI thread's: the toolkit's main loop runs it.
    PostToUiThread(
        [](gpointer data) -> gboolean {
            MoveNotice& notice = **static_cast<std::shared_ptr<MoveNotice>*>(data);
            notice.pending = false;
            if (notice.onMoved) notice.onMoved();
            return G_SOURCE_REMOVE;
        },
        notice, [](gpointer data) { delete static_cast<std::shared_ptr<MoveNotice>*>(data); });
}

void PortalPointerTracker::Connect() {
    if (m_connected) return;
    m_connected = true;
    if (!m_session->CursorMetadata()) return;
    // Without PipeWire the box stays empty, as it does before a session.
    const PipeWireLibrary* pw = LoadPipeWire();
    if (pw == nullptr) return;
    const int fd = m_session->OpenPipeWireRemote();
    if (fd < 0) return;

    m_pw = pw;
    SignalsBlockedHere blocked;  // for the loop's thread
    m_loop = pw->threadLoopNew("klikomat-pointer", nullptr);
    pw->threadLoopLock(m_loop);
    m_context = pw->contextNew(pw->threadLoopGetLoop(m_loop), nullptr, 0);
    m_core = m_context != nullptr ? pw->contextConnectFd(m_context, fd, nullptr, 0) : nullptr;
    if (m_core == nullptr) {
        pw->threadLoopUnlock(m_loop);
        return;
    }
    for (std::size_t i = 0; i < m_session->Streams().size(); ++i) {
        auto reader = std::make_unique<CastReader>();
        reader->tracker = this;
        reader->pw = pw;
        reader->index = i;
        reader->stream = pw->streamNew(m_core, "klikomat-pointer",
                                       pw->propertiesNew(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                         PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (reader->stream == nullptr) continue;
        pw->streamAddListener(reader->stream, &reader->listener, &kCastEvents, reader.get());

        std::uint8_t buffer[1024];
        spa_pod_builder builder = __extension__ SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_rectangle size{320, 240};
        spa_rectangle minSize{1, 1};
        spa_rectangle maxSize{16384, 16384};
        spa_fraction rate{30, 1};
        spa_fraction minRate{0, 1};
        spa_fraction maxRate{1000, 1};
        const spa_pod* params[] = {static_cast<const spa_pod*>(__extension__ spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate)))};
        pw->streamConnect(reader->stream, PW_DIRECTION_INPUT, m_session->Streams()[i].node,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                          params, 1);
        m_readers.push_back(std::move(reader));
    }
    pw->threadLoopUnlock(m_loop);
    pw->threadLoopStart(m_loop);
}

PortalPointerTracker::~PortalPointerTracker() {
    m_session->OnPointerPlaced(nullptr);
    m_notice->onMoved = nullptr;
    if (m_loop == nullptr) return;
    m_pw->threadLoopStop(m_loop);
    for (auto& reader : m_readers) m_pw->streamDestroy(reader->stream);
    if (m_core != nullptr) m_pw->coreDisconnect(m_core);
    if (m_context != nullptr) m_pw->contextDestroy(m_context);
    m_pw->threadLoopDestroy(m_loop);
}

}  // namespace

std::unique_ptr<PointerTracker> MakePortalPointerTracker(std::shared_ptr<PortalSession> session) {
    return std::make_unique<PortalPointerTracker>(std::move(session));
}

}  // namespace klikomat
