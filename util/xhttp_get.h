#pragma once
// TXHTTPGet: fetches one URL with an HTTP GET on a worker thread and hands the body, as text,
// back on the UI thread through OnDoneString (or OnError). One request at a time per component.
//
// A failure is always reported as one: no connection, a status outside 200..299, a body past
// the size limit or gzip data that does not inflate end in OnError, in both modes. The
// component may be freed from inside its own handlers.

#include "platform/http/http_fetch.h"
#include "rtl/component.h"
#include "rtl/event.h"

#include <cstdint>
#include <string>

using TXProgressEvent = TDelegate<void(TObject *Sender, int64_t TotalSize, int64_t Received)>;
using TXDoneFileEvent =
    TDelegate<void(TObject *Sender, const std::string &FileName, int64_t FileSize)>;
using TXDoneStringEvent = TDelegate<void(TObject *Sender, const std::string &Result)>;

class TXHTTPGet : public TComponent {
  TAMSEL_CLASS(TXHTTPGet, TComponent)
public:
  explicit TXHTTPGet(TComponent *owner);
  // Aborts a running request.
  void BeforeDestruction() override;

  // Starts a request unless one is running. With WaitThread, the messages already queued on
  // the UI loop are served before it returns (it does not wait for the request).
  void Start();
  // No event will be delivered for the running request.
  void Abort();
  bool Running() const { return m_request != 0; }
  // Whether the last completed request succeeded.
  bool LastResult() const { return m_result; }
  bool Aborted() const { return m_aborted; }

  const std::string &AcceptTypes() const { return m_accept_types; }
  void SetAcceptTypes(const std::string &v) { m_accept_types = v; }
  const std::string &Agent() const { return m_agent; }
  void SetAgent(const std::string &v) { m_agent = v; }
  // Extra request header lines, one per line (standard mode).
  const std::string &CustomHeaders() const { return m_custom_headers; }
  void SetCustomHeaders(const std::string &v) { m_custom_headers = v; }
  bool BinaryData() const { return m_binary_data; }
  void SetBinaryData(bool v) { m_binary_data = v; }
  const std::string &URL() const { return m_url; }
  void SetURL(const std::string &v) { m_url = v; }
  bool UseCache() const { return m_use_cache; }
  void SetUseCache(bool v) { m_use_cache = v; }
  // Results always go to StringResult; the file name is kept for callers.
  const std::string &FileName() const { return m_file_name; }
  void SetFileName(const std::string &v) { m_file_name = v; }
  const std::string &UserName() const { return m_user_name; }
  void SetUserName(const std::string &v) { m_user_name = v; }
  // Kept in memory only: never written to a stream.
  const std::string &Password() const { return m_password; }
  void SetPassword(const std::string &v) { m_password = v; }
  const std::string &PostQuery() const { return m_post_query; }
  void SetPostQuery(const std::string &v) { m_post_query = v; }
  const std::string &Referer() const { return m_referer; }
  void SetReferer(const std::string &v) { m_referer = v; }
  bool WaitThread() const { return m_wait_thread; }
  void SetWaitThread(bool v) { m_wait_thread = v; }
  const std::string &OnFinished_() const { return m_on_finished; }
  void SetOnFinished_(const std::string &v) { m_on_finished = v; }
  const std::string &TagString() const { return m_tag_string; }
  void SetTagString(const std::string &v) { m_tag_string = v; }
  bool Utf8Decode() const { return m_utf8_decode; }
  void SetUtf8Decode(bool v) { m_utf8_decode = v; }
  // The simple fetch: a fixed agent, no extra headers, and an empty body counts as success.
  bool SimpleMode() const { return m_simple_mode; }
  void SetSimpleMode(bool v) { m_simple_mode = v; }
  // Simple mode: the body is gzip data and is inflated.
  bool Gzip() const { return m_gzip; }
  void SetGzip(bool v) { m_gzip = v; }
  // The body of the last completed request; empty after a failure.
  const std::string &StringResult() const { return m_string_result; }
  void SetStringResult(const std::string &v) { m_string_result = v; }

  TXProgressEvent OnProgress; // not called: bodies are small
  TXDoneFileEvent OnDoneFile; // not called: results go to a text
  TXDoneStringEvent OnDoneString;
  TNotifyEvent OnError;

private:
  void Completed(plat::http::Response response, bool simple);

  std::string m_accept_types = "*/*";
  std::string m_agent = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)";
  std::string m_custom_headers;
  bool m_binary_data = false;
  std::string m_url;
  bool m_use_cache = false;
  std::string m_file_name, m_user_name, m_password, m_post_query, m_referer;
  bool m_wait_thread = false;
  std::string m_on_finished, m_tag_string;
  bool m_utf8_decode = false;
  bool m_simple_mode = false;
  bool m_gzip = false;
  std::string m_string_result;

  plat::http::RequestId m_request = 0;
  bool m_result = false;
  bool m_aborted = false;
};
