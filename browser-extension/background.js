// The shortcut and the link menu save at once; a save that could not reach
// the backend yet is sent again until it arrives.
'use strict';

if (typeof BrinkaCapture === 'undefined')
  importScripts('capture.js');

const { api, ask, savePage, isWebAddress } = BrinkaCapture;
const FLUSH_ALARM = 'brinka-send-waiting';

const BADGES = {
  saved: { text: '✓', color: '#2e7d32' },
  duplicate: { text: '=', color: '#546e7a' },
  waiting: { text: '…', color: '#f9a825' },
  error: { text: '!', color: '#c62828' },
};

async function show(answer, tabId) {
  const badge = BADGES[answer.outcome] || BADGES.error;
  await api.action.setBadgeBackgroundColor({ color: badge.color, tabId });
  await api.action.setBadgeText({ text: badge.text, tabId });
  await api.storage.local.set({ lastAnswer: answer });
  if (answer.outcome === 'waiting')
    await api.alarms.create(FLUSH_ALARM, { delayInMinutes: 0.5, periodInMinutes: 0.5 });
}

async function saveActiveTab() {
  const [tab] = await api.tabs.query({ active: true, currentWindow: true });
  if (!tab)
    return null;
  const answer = await savePage(tab);
  await show(answer, tab.id);
  return answer;
}
// The same path the shortcut takes, for a test that cannot press keys the
// browser itself handles.
globalThis.saveActiveTab = saveActiveTab;

api.commands.onCommand.addListener((command) => {
  if (command === 'save-page')
    saveActiveTab();
});

api.runtime.onInstalled.addListener(() => {
  api.contextMenus.create({
    id: 'save-link',
    title: api.i18n.getMessage('menuSaveLink'),
    contexts: ['link'],
  });
});

api.contextMenus.onClicked.addListener(async (info, tab) => {
  if (info.menuItemId !== 'save-link' || !isWebAddress(info.linkUrl))
    return;
  // Only the address: Brinka fetches the linked page as usual.
  const title = (info.selectionText || '').slice(0, 1000);
  const answer = await ask({ kind: 'save', url: info.linkUrl, title });
  await show(answer, tab ? tab.id : undefined);
});

api.alarms.onAlarm.addListener(async (alarm) => {
  if (alarm.name !== FLUSH_ALARM)
    return;
  const answer = await ask({ kind: 'flush' });
  if (answer.outcome === 'sent') {
    await api.alarms.clear(FLUSH_ALARM);
    await api.action.setBadgeText({ text: '' });
  }
});
