#include "util/xhttp_get.h"

#include "platform/event_loop.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"

namespace {

constexpr const char *kSimpleAgent = "Mozilla/4.0 (compatible; MSIE 8.0; Win32)";

std::vector<std::string> HeaderLines(const std::string &text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty())
        lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty())
    lines.push_back(std::move(line));
  return lines;
}

} // namespace

TXHTTPGet::TXHTTPGet(TComponent *owner) : TComponent(owner) {}

void TXHTTPGet::BeforeDestruction() {
  Abort();
  Super::BeforeDestruction();
}

void TXHTTPGet::Start() {
  m_aborted = false;
  if (m_request != 0)
    return;
  plat::http::Request request;
  request.url = m_url;
  const bool simple = m_simple_mode;
  if (simple) {
    request.user_agent = kSimpleAgent;
    request.gzip_body = m_gzip;
  } else {
    request.user_agent = m_agent;
    request.headers = HeaderLines(m_custom_headers);
  }
  // The worker never sees this component: the completion finds it again by its id and finds
  // nothing once it has been freed.
  m_request = plat::http::start_fetch(
      std::move(request), [self = TWeakRef<TXHTTPGet>(this), simple](plat::http::Response r) {
        if (TXHTTPGet *live = self.Get())
          live->Completed(std::move(r), simple);
      });
  if (m_wait_thread)
    if (plat::EventLoop *loop = plat::EventLoop::main(); loop && loop->is_loop_thread())
      loop->process_messages();
}

void TXHTTPGet::Abort() {
  m_aborted = true;
  if (m_request == 0)
    return;
  plat::http::cancel_fetch(m_request);
  m_request = 0;
  m_result = false;
}

void TXHTTPGet::Completed(plat::http::Response response, bool simple) {
  // Stop referring to the request before any handler runs: a handler may start the next one,
  // free this component, or throw.
  m_request = 0;
  // The simple fetch accepts an empty body; the standard one wants at least one byte.
  m_result = response.ok() && (simple || !response.body.empty());
  m_string_result = m_result ? std::move(response.body) : std::string();
  // Handlers are called through copies: freeing this component frees its event fields, and
  // with them a handler bound to a function, while that handler still runs. A failing handler
  // is reported and does not stop the next request.
  Guarded(
      [&] {
        if (m_result) {
          const std::string body = m_string_result;
          const TXDoneStringEvent done = OnDoneString;
          done(this, body);
        } else {
          const TNotifyEvent error = OnError;
          error(this);
        }
      },
      this);
}

TAMSEL_PUBLISH(TXHTTPGet, b) {
  b.String("AcceptTypes", &Self::AcceptTypes, &Self::SetAcceptTypes).Default("*/*");
  b.String("Agent", &Self::Agent, &Self::SetAgent)
      .Default("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)");
  b.String("CustomHeaders", &Self::CustomHeaders, &Self::SetCustomHeaders).Default("");
  b.Bool("BinaryData", &Self::BinaryData, &Self::SetBinaryData).Default(false);
  b.String("URL", &Self::URL, &Self::SetURL).Default("");
  b.Bool("UseCache", &Self::UseCache, &Self::SetUseCache).Default(false);
  b.String("FileName", &Self::FileName, &Self::SetFileName).Default("");
  b.String("UserName", &Self::UserName, &Self::SetUserName).Default("");
  b.String("Password", &Self::Password, &Self::SetPassword).Default("").Stored(false);
  b.String("PostQuery", &Self::PostQuery, &Self::SetPostQuery).Default("");
  b.String("Referer", &Self::Referer, &Self::SetReferer).Default("");
  b.Bool("WaitThread", &Self::WaitThread, &Self::SetWaitThread).Default(false);
  b.Event("OnProgress", &Self::OnProgress);
  b.Event("OnDoneFile", &Self::OnDoneFile);
  b.Event("OnDoneString", &Self::OnDoneString);
  b.Event("OnError", &Self::OnError);
  b.String("OnFinished_", &Self::OnFinished_, &Self::SetOnFinished_).Default("");
  b.String("TagString", &Self::TagString, &Self::SetTagString).Default("");
  b.Bool("Utf8Decode", &Self::Utf8Decode, &Self::SetUtf8Decode).Default(false);
  b.Bool("SimpleMode", &Self::SimpleMode, &Self::SetSimpleMode).Default(false);
  b.Bool("Gzip", &Self::Gzip, &Self::SetGzip).Default(false);
  b.String("StringResult", &Self::StringResult, &Self::SetStringResult).Default("");
}
