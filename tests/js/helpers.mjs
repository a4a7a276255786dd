// Shared set-up for the backend tests: reads the fixture's backend.env and
// makes fresh users, so tests never share state.
import { readFileSync } from 'node:fs';
import { createHmac, randomUUID } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';

function loadEnv() {
  const file = process.env.BRINKA_TEST_BACKEND_ENV;
  if (!file) throw new Error('BRINKA_TEST_BACKEND_ENV must name the backend.env of a running backend');
  const env = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const eq = line.indexOf('=');
    if (eq > 0) env[line.slice(0, eq)] = line.slice(eq + 1).trim();
  }
  return env;
}

export const env = loadEnv();
export const url = env.SUPABASE_URL;
export const anonKey = env.SUPABASE_ANON_KEY;

export function client(key = anonKey) {
  return createClient(url, key, { auth: { persistSession: false, autoRefreshToken: false } });
}

export function uniqueEmail(tag = 'user') {
  return `${tag}-${randomUUID()}@example.test`;
}

// Signs up a new user; returns its client (signed in), user and session.
export async function newUser(tag = 'user', fullName = 'Test User') {
  const sb = client();
  const email = uniqueEmail(tag);
  const password = 'correct horse 1';
  const { data, error } = await sb.auth.signUp({ email, password, options: { data: { full_name: fullName, email } } });
  if (error) throw error;
  if (!data.session) throw new Error('sign-up returned no session');
  return { sb, user: data.user, session: data.session, email, password };
}

function b64url(s) {
  return Buffer.from(s).toString('base64url');
}

// An HS256 token signed with the backend's secret (or another one).
export function mintToken(claims, secret = env.BRINKA_JWT_SECRET) {
  const input = `${b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))}.${b64url(JSON.stringify(claims))}`;
  return `${input}.${createHmac('sha256', secret).update(input).digest('base64url')}`;
}

// A plain request with the API key; headers may add or replace.
export async function raw(method, path, { headers = {}, body, token } = {}) {
  const h = { apikey: anonKey, ...headers };
  if (token) h.Authorization = `Bearer ${token}`;
  if (body !== undefined && typeof body !== 'string' && !(body instanceof Uint8Array)) {
    body = JSON.stringify(body);
    h['Content-Type'] ??= 'application/json';
  }
  for (const k of Object.keys(h)) if (h[k] === undefined) delete h[k];
  const res = await fetch(url + path, { method, headers: h, body });
  const text = await res.text();
  let json;
  try { json = JSON.parse(text); } catch { json = undefined; }
  return { status: res.status, headers: res.headers, text, json };
}

// The server still answers an ordinary request.
export async function stillServing() {
  const r = await raw('GET', '/rest/v1/platform_configs?select=*');
  return r.status === 200 && Array.isArray(r.json) && r.json.length === 1;
}
