// The maker's list of released versions, and how versions compare.

// a is newer than b when, over the first three dot-separated numbers (missing ones 0), the
// first difference is larger in a.
export function isNewer(a, b) {
  const parts = (v) =>
    String(v)
      .split('.')
      .slice(0, 3)
      .map((p) => parseInt(p, 10) || 0);
  const pa = parts(a);
  const pb = parts(b);
  for (let i = 0; i < 3; i++) {
    const x = pa[i] ?? 0;
    const y = pb[i] ?? 0;
    if (x !== y) return x > y;
  }
  return false;
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sept', 'Oct', 'Nov', 'Dec'];

// "2026-03-07" as British English day, short month and year, read at noon local time.
export function formatReleaseDate(iso) {
  const date = new Date(String(iso) + 'T12:00:00');
  if (Number.isNaN(date.getTime())) return String(iso);
  try {
    return date.toLocaleDateString('en-GB', { day: 'numeric', month: 'short', year: 'numeric' });
  } catch {
    return `${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()}`;
  }
}

// The product's entry of the list, or null when the list is missing or has nothing usable.
export function productEntry(list, productId) {
  const entry = list && typeof list === 'object' ? list[productId] : null;
  if (!entry || typeof entry !== 'object' || !Array.isArray(entry.versions)) return null;
  const versions = entry.versions.filter((v) => v && typeof v === 'object' && typeof v.version === 'string');
  if (versions.length === 0) return null;
  return {
    name: typeof entry.name === 'string' && entry.name ? entry.name : productId,
    versions: versions.map((v) => ({ version: v.version, date: String(v.date ?? ''), note: String(v.note ?? '') })),
  };
}

// Fetched without cache; any failure counts as no list, so the page works offline.
export async function loadVersions(fetchFn, site, productId) {
  try {
    const response = await fetchFn(new URL('plugins/versions.json', site).href, { cache: 'no-store' });
    if (!response.ok) return null;
    return productEntry(await response.json(), productId);
  } catch {
    return null;
  }
}
