// The official client against the real program: through the relay and over HTTP.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { forwardPort, freePort, httpToken, makeHome, relay, startProgram } from './support.mjs';

const readTools = [
  'list_apps',
  'get_app',
  'get_logs',
  'list_env_files',
  'read_env',
  'detect_project',
  'wait_for_apps',
];

describe('the read tools with the official client', () => {
  let home;
  let program;
  let httpPort;

  before(async () => {
    home = await makeHome();
    httpPort = await freePort();
    const folder = home.project('web');
    await mkdir(folder, { recursive: true });
    await writeFile(join(folder, '.env'), '# local\nPORT=5173\nDB_PASSWORD=hunter2hunter2\n');
    await home.writeApps([
      {
        id: 'web',
        name: 'Web',
        folder,
        command: 'npm run dev',
        url: 'http://localhost:${PORT}',
        envFiles: [],
        notes: '',
      },
    ]);
    await home.writePreferences({ mcpEnabled: true, mcpHTTPEnabled: true, mcpHTTPPort: httpPort });
    program = await startProgram(home, { httpPort });
  });

  after(async () => {
    if (program) {
      const exit = await program.stop();
      assert.deepEqual(exit, { code: 0, signal: null }, program.errors());
    }
    await home?.remove();
  });

  // The same conversation whatever carries it.
  async function converse(client) {
    assert.equal(client.getServerVersion()?.name, 'orvane-deploy');

    const { tools } = await client.listTools();
    const names = tools.map((tool) => tool.name);
    for (const name of readTools) assert.ok(names.includes(name), `${name} in ${names}`);

    const listed = await client.callTool({ name: 'list_apps', arguments: {} });
    assert.ok(!listed.isError, JSON.stringify(listed));
    assert.deepEqual(
      listed.structuredContent.apps.map((app) => [app.id, app.name, app.status, app.resolvedURL]),
      [['web', 'Web', 'stopped', 'http://localhost:5173']],
    );

    const app = await client.callTool({ name: 'get_app', arguments: { app: 'web' } });
    assert.ok(!app.isError, JSON.stringify(app));
    assert.equal(app.structuredContent.id, 'web');
    assert.equal(app.structuredContent.port, 5173);
    assert.equal(app.structuredContent.ready, false);

    // A stopped app has nothing to wait for: where it stands comes back at once.
    const waited = await client.callTool({ name: 'wait_for_apps', arguments: { apps: ['web'] } });
    assert.equal(waited.isError, true);
    assert.deepEqual(waited.structuredContent.apps, [{ app: 'web', status: 'stopped', ready: false }]);

    const env = await client.callTool({ name: 'read_env', arguments: { app: 'Web' } });
    assert.ok(!env.isError, JSON.stringify(env));
    assert.deepEqual(
      env.structuredContent.variables.map((variable) => [variable.key, variable.value, variable.masked]),
      [
        ['PORT', '5173', false],
        ['DB_PASSWORD', '••••••', true],
      ],
    );
    assert.ok(!JSON.stringify(env).includes('hunter2'));

    const unknown = await client.callTool({ name: 'get_app', arguments: { app: 'nope' } });
    assert.equal(unknown.isError, true);
  }

  test('through the relay, started as agent clients start it', async () => {
    const transport = new StdioClientTransport({
      command: relay,
      env: home.relayEnvironment(),
      stderr: 'inherit',
    });
    const client = new Client({ name: 'interop', version: '1.0.0' });
    await client.connect(transport);
    try {
      await converse(client);
    } finally {
      await client.close();
    }
  });

  test('over HTTP with the bearer token', async () => {
    const token = await httpToken(home);
    assert.match(token, /^[0-9a-f]{64}$/);
    const url = new URL(`http://127.0.0.1:${httpPort}/mcp`);

    const refused = new Client({ name: 'interop', version: '1.0.0' });
    await assert.rejects(
      refused.connect(
        new StreamableHTTPClientTransport(url, {
          requestInit: { headers: { Authorization: 'Bearer 0000' } },
        }),
      ),
      /Missing or invalid bearer token/,
    );

    const transport = new StreamableHTTPClientTransport(url, {
      requestInit: { headers: { Authorization: `Bearer ${token}` } },
    });
    const client = new Client({ name: 'interop', version: '1.0.0' });
    await client.connect(transport);
    try {
      assert.ok(transport.sessionId);
      await converse(client);
      await transport.terminateSession();
    } finally {
      await client.close();
    }
  });

  test('over HTTP through a forwarded port', async () => {
    const token = await httpToken(home);
    const forward = await forwardPort(httpPort);
    try {
      const transport = new StreamableHTTPClientTransport(
        new URL(`http://127.0.0.1:${forward.port}/mcp`),
        { requestInit: { headers: { Authorization: `Bearer ${token}` } } },
      );
      const client = new Client({ name: 'interop', version: '1.0.0' });
      await client.connect(transport);
      try {
        await converse(client);
        await transport.terminateSession();
      } finally {
        await client.close();
      }
    } finally {
      await forward.close();
    }
  });
});
