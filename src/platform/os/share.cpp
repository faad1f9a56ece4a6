/*
 * Copies the text to the clipboard and records the request by its title; the shared text is not
 * logged here.
 */
#include "platform/os/share.h"

#include "platform/os/clipboard.h"
#include "platform/core/log.h"
#include "platform/os/os.h"

namespace pf {

bool ShareSheet::Share(const std::string& title, const std::string& text) {
  Clipboard::SetText(text);
  OS::Get().Record("share " + title);
  LogInfo("share \"" + title + "\": text copied to the clipboard");
  return true;
}

}  // namespace pf
