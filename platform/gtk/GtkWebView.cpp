/*
 * Wraps one engine view and its own content manager, and turns the engine's signals into calls on
 * the view's handler. The constructor connects every signal and records each connection. The
 * destructor disconnects them all before the context forgets the view and the widget is destroyed,
 * or queued for destruction while the engine is dispatching. Navigations pass through
 * OnDecidePolicy, and load events go through OnLoadChanged to Finished. Finished runs the queued
 * page calls and reports the document once its title is known. A load counter and a weak pointer
 * let late title answers be dropped when a newer load has started or the view is gone.
 */
#include "platform/gtk/GtkWebView.h"

#include <algorithm>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkWebContext.h"

namespace platform {

namespace {

// Allows letters, digits, underscore and dollar. IsFunctionName rejects a leading digit on its
// own, so "f1" passes and "1f" does not.
bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Only the name of the function goes into the script; what is not a plain identifier is never run.
bool IsFunctionName(const std::string& name)
{
    // Dots, brackets and spaces fail the character test, so "obj.fn" or "fn()" is refused and only
    // a single bare name is ever called.
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
           std::all_of(name.begin(), name.end(), &IsNameCharacter);
}

std::string TextFromEngine(const gchar* utf8)
{
    // A null pointer from the engine becomes an empty string; any other text is converted from
    // UTF-8 to the program's CP949 text.
    return utf8 == nullptr ? std::string() : util::Cp949::FromUtf8Lossy(utf8);
}

// Serves both as an idle callback and as a direct call. It destroys the widget and then drops the
// reference NewView handed over, and G_SOURCE_REMOVE makes the idle source run only once.
gboolean DestroyLater(gpointer widget)
{
    gtk_widget_destroy(GTK_WIDGET(widget));
    g_object_unref(widget);
    return G_SOURCE_REMOVE;
}

}  // namespace

// The initialiser order matters: content_ must exist before NewView takes it, and options_ is
// moved in before its processGroup is read.
GtkWebView::GtkWebView(GtkWebContext& context, GtkFixed* layer, const Rect& bounds, WebViewOptions options,
                       WebViewHandler& handler)
    : context_(context),
      options_(std::move(options)),
      handler_(handler),
      content_(webkit_user_content_manager_new()),
      view_(context.NewView(options_.processGroup, content_)),
      alive_(std::make_shared<GtkWebView*>(this))
{
    // The channels live in this view's content manager only: no other view's page sees them.
    for (const std::string& name : options_.requestNames) {
        // A name the content manager refuses to register, such as a repeat of an earlier name in
        // the list, is skipped and gets no channel and no connection.
        if (!webkit_user_content_manager_register_script_message_handler(content_, name.c_str()))
            continue;
        // Each channel lives on the heap, so its address, passed as signal data, stays fixed while
        // channels_ grows.
        auto channel = std::make_unique<RequestChannel>(RequestChannel{this, name});
        // The detailed signal, for example "script-message-received::save" for the name "save",
        // delivers only messages posted to that name.
        const std::string signal = "script-message-received::" + name;
        Connect(content_, signal.c_str(), G_CALLBACK(&GtkWebView::OnScriptMessage), channel.get());
        channels_.push_back(std::move(channel));
    }
    // These handlers receive this object as data. The destructor disconnects them, so none runs
    // for a destroyed GtkWebView.
    Connect(view_, "decide-policy", G_CALLBACK(&GtkWebView::OnDecidePolicy), this);
    Connect(view_, "create", G_CALLBACK(&GtkWebView::OnCreate), this);
    Connect(view_, "load-changed", G_CALLBACK(&GtkWebView::OnLoadChanged), this);
    Connect(view_, "load-failed", G_CALLBACK(&GtkWebView::OnLoadFailed), this);
    Connect(view_, "load-failed-with-tls-errors", G_CALLBACK(&GtkWebView::OnTlsErrors), this);
    Connect(view_, "notify::title", G_CALLBACK(&GtkWebView::OnTitle), this);
    Connect(view_, "destroy", G_CALLBACK(&GtkWebView::OnDestroyed), this);

    // The widget goes in at the origin first, so that SetBounds finds the fixed layer as its
    // parent and moves the widget to the requested place.
    gtk_fixed_put(layer, GTK_WIDGET(view_), 0, 0);
    SetBounds(bounds);
    Show(options_.visible);
}

GtkWebView::~GtkWebView()
{
    // Disconnecting first keeps the hide or destroy below from calling OnDestroyed or other
    // handlers on an object that is being destroyed.
    for (const auto& [instance, handler] : handlers_) {
        if (g_signal_handler_is_connected(instance, handler))
            g_signal_handler_disconnect(instance, handler);
    }
    // The context drops the view from its group, so a later view of the group is not made related
    // to it.
    context_.Forget(view_);
    GtkWidget* widget = GTK_WIDGET(view_);
    // Dispatching counts a signal of any view in progress, not just this one, so destruction is
    // deferred whenever the engine's signal led to this destructor.
    if (context_.Dispatching()) {
        // The engine is inside a signal of a view and would find it gone on return: the view only leaves the
        // window now.
        gtk_widget_hide(widget);
        // The widget pointer carries the reference this object still holds, which DestroyLater
        // releases after destroying it.
        g_idle_add(&DestroyLater, widget);
    } else {
        DestroyLater(widget);
    }
    g_object_unref(content_);
}

void GtkWebView::Connect(gpointer instance, const char* signal, GCallback callback, gpointer data)
{
    // Records the instance with its handler id, so the destructor disconnects exactly these
    // connections.
    handlers_.emplace_back(instance, g_signal_connect(instance, signal, callback, data));
}

void GtkWebView::Navigate(const std::string& address)
{
    // Once the window has destroyed the widget, navigation and reload do nothing.
    if (!widgetGone_)
        webkit_web_view_load_uri(view_, WebAddressToEngine(address).c_str());
}

void GtkWebView::Reload()
{
    if (!widgetGone_)
        webkit_web_view_reload(view_);
}

void GtkWebView::SetBounds(const Rect& bounds)
{
    // The bounds are kept even when the widget has no fixed parent; the size request always
    // applies, but the position only when the parent is a GtkFixed.
    bounds_ = bounds;
    GtkWidget* widget = GTK_WIDGET(view_);
    gtk_widget_set_size_request(widget, bounds.width, bounds.height);
    if (GtkWidget* layer = gtk_widget_get_parent(widget); layer != nullptr && GTK_IS_FIXED(layer))
        gtk_fixed_move(GTK_FIXED(layer), widget, bounds.x, bounds.y);
}

void GtkWebView::Show(bool visible)
{
    gtk_widget_set_visible(GTK_WIDGET(view_), visible);
}

bool GtkWebView::IsVisible() const
{
    return gtk_widget_get_visible(GTK_WIDGET(view_));
}

void GtkWebView::CallPageFunction(const std::string& name, const std::vector<PageArgument>& arguments)
{
    // A name that is not a plain identifier is dropped without any report.
    if (!IsFunctionName(name))
        return;
    // The arguments reach the script as the values of a0, a1, ...: typed, and never part of its text.
    GVariantBuilder builder;
    // The arguments travel as an a{sv} dictionary. For the name "f" with arguments 7 and "x", it
    // holds a0 = int64 7 and a1 = string "x", and the body becomes "return f(a0, a1);".
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    std::string list;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string key = "a" + std::to_string(i);
        list += (i == 0 ? "" : ", ") + key;
        GVariant* value = std::holds_alternative<std::int64_t>(arguments[i])
                              ? g_variant_new_int64(std::get<std::int64_t>(arguments[i]))
                              : g_variant_new_string(
                                    util::Cp949::ToUtf8Lossy(std::get<std::string>(arguments[i])).c_str());
        g_variant_builder_add(&builder, "{sv}", key.c_str(), value);
    }
    PageCall call{"return " + name + "(" + list + ");",
                  std::unique_ptr<GVariant, VariantUnref>(g_variant_ref_sink(g_variant_builder_end(&builder)))};
    // Until the current load finishes, calls wait in pendingCalls_, and Finished runs them in the
    // order they arrived.
    if (pageReady_)
        Run(call);
    else
        pendingCalls_.push_back(std::move(call));
}

void GtkWebView::Run(const PageCall& call)
{
    if (!widgetGone_) {
        // No callback is given, so the function's result is not collected.
        webkit_web_view_call_async_javascript_function(view_, call.body.c_str(), -1, call.arguments.get(),
                                                       nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

std::string GtkWebView::EngineAddress() const
{
    // The engine can have no address, for instance before any load, and that case gives an empty
    // string.
    const gchar* uri = webkit_web_view_get_uri(view_);
    return uri == nullptr ? std::string() : std::string(uri);
}

gboolean GtkWebView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self)
{
    // Response decisions are left to the engine's default handling by returning FALSE.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto& view = *static_cast<GtkWebView*>(self);
    // Dispatch covers the whole handler, so if the handler destroys this view, destroying the
    // widget waits for the idle loop.
    const GtkWebContext::Dispatch dispatch(view.context_);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string engineAddress = uri == nullptr ? std::string() : std::string(uri);
    // The engine's spelling is kept to compare with approvedAddress_, and the program's form goes
    // to the handler.
    const std::string address = WebAddressFromEngine(engineAddress);
    WebViewHandler& handler = view.handler_;

    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Nothing opens inside the program; the handler decides whether the desktop's browser shows it.
        webkit_policy_decision_ignore(decision);
        handler.OnNewWindow(address);
        return TRUE;
    }
    // A repeat load started by OnTlsErrors passes once without asking the handler again. Clearing
    // the address makes a later navigation to the same address ask again.
    if (!view.approvedAddress_.empty() && engineAddress == view.approvedAddress_) {
        view.approvedAddress_.clear();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The handler is asked even when the scheme rule refuses the address, and its consent alone
    // loads nothing that the rule refuses.
    const bool loadable = IsLoadableWebAddress(address, view.options_.allowedPrefixes);
    if (handler.OnBeforeNavigate(address) && loadable)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* GtkWebView::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self)
{
    // window.open asks for the new view without a new-window decision first; it gets none either.
    auto& view = *static_cast<GtkWebView*>(self);
    const GtkWebContext::Dispatch dispatch(view.context_);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = WebAddressFromEngine(uri == nullptr ? "" : uri);
    WebViewHandler& handler = view.handler_;
    handler.OnNewWindow(address);
    // Returning null tells the engine that no view was created, so nothing opens.
    return nullptr;
}

void GtkWebView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    auto& view = *static_cast<GtkWebView*>(self);
    const GtkWebContext::Dispatch dispatch(view.context_);
    WebViewHandler& handler = view.handler_;
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // Each start bumps load_, which makes a title answer for an earlier load stale. It also
        // resets the ready and failure flags, so page calls made from here until Finished wait.
        ++view.load_;
        view.pageReady_ = false;
        view.loadFailed_ = false;
        view.loadReplaced_ = false;
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    case WEBKIT_LOAD_COMMITTED: {
        // On commit the address becomes the engine's current one in program form, and the handler
        // hears of it before the document completes.
        view.address_ = WebAddressFromEngine(view.EngineAddress());
        const std::string address = view.address_;
        handler.OnNavigateComplete(address);
        break;
    }
    case WEBKIT_LOAD_FINISHED:
        view.Finished();
        break;
    }
}

void GtkWebView::Finished()
{
    pageReady_ = true;
    // The queue is taken and emptied first. pageReady_ is already set, so a call made while these
    // run goes straight to the engine.
    const std::vector<PageCall> calls = std::move(pendingCalls_);
    pendingCalls_.clear();
    for (const PageCall& call : calls)
        Run(call);
    // A load that another replaced has no document of its own; the other reports its own.
    if (loadReplaced_)
        return;
    if (loadFailed_) {
        // The engine keeps the address of the page still shown (if any); what failed is the address asked for.
        address_ = WebAddressFromEngine(failedAddress_);
        title_ = TextFromEngine(webkit_web_view_get_title(view_));
        const std::string address = address_;
        const std::string title = title_;
        WebViewHandler& handler = handler_;
        handler.OnDocumentComplete(address, title);
        return;
    }
    // The engine may tell the title only after the load has finished; the document itself knows it now.
    auto query = std::make_unique<TitleQuery>(TitleQuery{alive_, load_});
    // The weak link and the load number travel with the query. release hands ownership to
    // OnDocumentTitle, which takes it back into a unique_ptr.
    webkit_web_view_evaluate_javascript(view_, "document.title", -1, nullptr, nullptr, nullptr,
                                        &GtkWebView::OnDocumentTitle, query.release());
}

void GtkWebView::OnDocumentTitle(GObject* engineView, GAsyncResult* result, gpointer data)
{
    // The query is owned from here, so it is freed on every return path.
    const std::unique_ptr<TitleQuery> query(static_cast<TitleQuery*>(data));
    GError* failure = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(engineView), result, &failure);
    std::string title;
    // A non-string answer or a failed evaluation falls back to the title property the engine
    // holds.
    if (value != nullptr && jsc_value_is_string(value)) {
        gchar* utf8 = jsc_value_to_string(value);
        title = TextFromEngine(utf8);
        g_free(utf8);
    } else {
        title = TextFromEngine(webkit_web_view_get_title(WEBKIT_WEB_VIEW(engineView)));
    }
    if (value != nullptr)
        g_object_unref(value);
    if (failure != nullptr)
        g_error_free(failure);
    // Gone, or another load started meanwhile and this document is no longer shown.
    const std::shared_ptr<GtkWebView*> alive = query->view.lock();
    // For example, if load_ was 4 when the query was sent and is 5 now, a newer load has started
    // and this answer is dropped.
    if (!alive || (*alive)->load_ != query->load)
        return;
    GtkWebView& view = **alive;
    const GtkWebContext::Dispatch dispatch(view.context_);
    view.address_ = WebAddressFromEngine(view.EngineAddress());
    view.title_ = title;
    const std::string address = view.address_;
    WebViewHandler& handler = view.handler_;
    handler.OnDocumentComplete(address, title);
}

gboolean GtkWebView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self)
{
    auto& view = *static_cast<GtkWebView*>(self);
    // A cancelled load is one that another navigation replaced. Any other error marks the load
    // failed and keeps the requested address for Finished.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        view.loadReplaced_ = true;
    } else {
        view.loadFailed_ = true;
        view.failedAddress_ = uri == nullptr ? std::string() : std::string(uri);
    }
    // The engine's own error page would be a second load with events of its own; the finish of the failed
    // load follows and is reported as the document's.
    return TRUE;
}

gboolean GtkWebView::OnTlsErrors(WebKitWebView* engineView, gchar* uri, GTlsCertificate* certificate,
                                 GTlsCertificateFlags, gpointer self)
{
    auto& view = *static_cast<GtkWebView*>(self);
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    // An address that does not parse leaves the error to the engine's default handling, as does a
    // certificate the context refuses.
    if (parsed == nullptr)
        return FALSE;
    const std::string host = g_uri_get_host(parsed) == nullptr ? std::string() : g_uri_get_host(parsed);
    g_uri_unref(parsed);
    if (!view.context_.AcceptCertificate(certificate, host))
        return FALSE;
    // The handler already let this address through; its second load is the same navigation, and the failed
    // one has no document of its own.
    view.loadReplaced_ = true;
    // Stored in engine form, so that OnDecidePolicy matches the repeated load exactly and lets it
    // through once.
    view.approvedAddress_ = uri;
    webkit_web_view_load_uri(engineView, uri);
    return TRUE;
}

void GtkWebView::OnTitle(WebKitWebView* engineView, GParamSpec*, gpointer self)
{
    auto& view = *static_cast<GtkWebView*>(self);
    const GtkWebContext::Dispatch dispatch(view.context_);
    // Every title change is reported as it comes, apart from the title given when the document
    // completes.
    view.title_ = TextFromEngine(webkit_web_view_get_title(engineView));
    const std::string title = view.title_;
    WebViewHandler& handler = view.handler_;
    handler.OnTitleChange(title);
}

void GtkWebView::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    const auto& channel = *static_cast<RequestChannel*>(data);
    GtkWebView& view = *channel.view;
    const GtkWebContext::Dispatch dispatch(view.context_);
    // The message value is turned into a string by the engine first and then converted to the
    // program's text.
    gchar* utf8 = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    const std::string text = TextFromEngine(utf8);
    g_free(utf8);
    const std::string name = channel.name;
    WebViewHandler& handler = view.handler_;
    handler.OnPageRequest(name, text);
}

void GtkWebView::OnDestroyed(GtkWidget*, gpointer self)
{
    auto& view = *static_cast<GtkWebView*>(self);
    // After this, Navigate, Reload and Run do nothing, since the window has already taken the
    // widget.
    view.widgetGone_ = true;
    // A later view of the group must not be made related to a view without a page.
    view.context_.Forget(view.view_);
}

}  // namespace platform
