// What the toolbar popup and the background share: reading the page as the
// user sees it, and asking Brinka's native host.
'use strict';

const BrinkaCapture = (() => {
  const api = globalThis.browser ?? globalThis.chrome;
  const HOST = 'app.brinka.native_host';
  // The host refuses a larger page; the head, where the details are, comes first.
  const PAGE_LIMIT = 5 * 1024 * 1024;

  // Runs in the page: its address, title, the selected text and the
  // document as drawn now (scripts included), cut to the limit.
  function drawnPage(limit) {
    let html = document.documentElement ? document.documentElement.outerHTML : '';
    const bytes = new TextEncoder().encode(html);
    if (bytes.length > limit)
      html = new TextDecoder().decode(bytes.subarray(0, limit)).replace(/\uFFFD+$/, '');
    return {
      url: location.href,
      title: document.title.slice(0, 1000),
      selection: String(window.getSelection() || '').slice(0, 10000),
      html,
    };
  }

  async function readPage(tab) {
    try {
      const [result] = await api.scripting.executeScript({
        target: { tabId: tab.id },
        func: drawnPage,
        args: [PAGE_LIMIT],
      });
      if (result && result.result)
        return result.result;
    } catch (error) {
      // A page the browser keeps to itself (its settings, the store): the
      // address alone, fetched by Brinka as any added link.
    }
    return { url: tab.url, title: (tab.title || '').slice(0, 1000), selection: '', html: '' };
  }

  function isWebAddress(url) {
    try {
      const protocol = new URL(url).protocol;
      return protocol === 'http:' || protocol === 'https:';
    } catch (error) {
      return false;
    }
  }

  // The host's answer; a host that cannot be started is an error answer too.
  async function ask(message) {
    try {
      const answer = await api.runtime.sendNativeMessage(HOST, message);
      return answer || { outcome: 'error', error: api.i18n.getMessage('hostMissing') };
    } catch (error) {
      return { outcome: 'error', error: api.i18n.getMessage('hostMissing') };
    }
  }

  // Saves the page shown in `tab`; `extra` overrides what was read
  // (the popup's title, collection, tags, force).
  async function savePage(tab, extra = {}) {
    const page = await readPage(tab);
    if (!isWebAddress(page.url))
      return { outcome: 'error', error: api.i18n.getMessage('notWebPage') };
    return ask({ kind: 'save', ...page, ...extra });
  }

  return { api, ask, savePage, isWebAddress };
})();
