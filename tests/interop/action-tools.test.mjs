// An agent's whole round with an app through the official client and the relay: add it, start
// it, read its output, change its .env, restart, stop and remove it, each question answered by
// a stand-in user.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { confirmingProgram, exists, makeHome, relay, startProgram } from './support.mjs';

describe('the action tools with the official client', () => {
  let home;
  let program;
  let client;
  let folder;

  before(async () => {
    home = await makeHome();
    folder = home.project('demo');
    await mkdir(folder, { recursive: true });
    await home.writePreferences({
      mcpEnabled: true,
      mcpAllowControl: true,
      mcpAllowEditApps: true,
      mcpAllowEditEnv: true,
    });
    program = await startProgram(home, { program: confirmingProgram });
    client = new Client({ name: 'interop', version: '1.0.0' });
    await client.connect(
      new StdioClientTransport({ command: relay, env: home.relayEnvironment(), stderr: 'inherit' }),
    );
  });

  after(async () => {
    await client?.close();
    if (program) {
      const exit = await program.stop();
      assert.deepEqual(exit, { code: 0, signal: null }, program.errors());
    }
    await home?.remove();
  });

  const call = async (name, args) => {
    const result = await client.callTool({ name, arguments: args });
    assert.ok(!result.isError, `${name}: ${JSON.stringify(result)}`);
    return result;
  };
  const summary = (result) => result.content[0].text;

  test('add, start, read, edit, restart, stop and remove an app', async () => {
    const command = 'cat .env; exec sleep 60';
    const added = await call('add_app', { name: 'Demo', folder, command, url: 'http://localhost:${PORT}' });
    const id = added.structuredContent.id;
    assert.equal(summary(added), `Added Demo with id ${id}.`);

    const set = await call('set_env_var', { app: id, key: 'PORT', value: '4321' });
    assert.equal(summary(set), 'Added PORT=4321 in .env.');
    assert.equal(await readFile(join(folder, '.env'), 'utf8'), 'PORT=4321\n');

    const started = await call('start_app', { app: 'Demo', wait_seconds: 1 });
    assert.equal(summary(started), 'Demo started and is running.\nFirst lines of output:\nPORT=4321');
    assert.deepEqual(started.structuredContent, { app: id, status: 'running', output: ['PORT=4321'] });

    const logs = await call('get_logs', { app: id });
    assert.ok(logs.structuredContent.lines.includes('PORT=4321'), JSON.stringify(logs));

    const changed = await call('set_env_var', { app: id, key: 'PORT', value: '4322' });
    assert.equal(summary(changed), 'Set PORT=4322 in .env. Demo is running: restart it to apply the change.');
    assert.ok(await exists(join(home.dataFolder, 'env-backups', id)));

    // The start was allowed with this command: the restart is not asked again.
    const restarted = await call('restart_app', { app: id, wait_seconds: 1 });
    assert.equal(restarted.structuredContent.status, 'running');
    assert.ok(summary(restarted).startsWith('Demo restarted and is running.'));
    const after = await call('get_logs', { app: id });
    assert.ok(after.structuredContent.lines.includes('PORT=4322'), JSON.stringify(after));

    const opened = await client.callTool({ name: 'get_app', arguments: { app: id } });
    assert.equal(opened.structuredContent.resolvedURL, 'http://localhost:4322');

    const stopped = await call('stop_app', { app: id });
    assert.equal(summary(stopped), 'Demo is stopped.');
    assert.deepEqual(stopped.structuredContent, { app: id, status: 'stopped' });

    const removed = await call('remove_app', { app: id });
    assert.equal(summary(removed), 'Removed Demo. Its folder was not touched.');
    assert.equal(summary(await call('list_apps', {})), 'No apps registered.');
    assert.ok(await exists(join(folder, '.env')));

    assert.deepEqual(program.confirmations(), [
      {
        client: 'interop',
        action: "aggiungere l'app «Demo»",
        details: [`Comando: ${command}`, `Cartella: ${folder}`],
        allowTitle: 'Aggiungi',
      },
      {
        client: 'interop',
        action: 'avviare «Demo»',
        details: [`Comando: ${command}`, `Cartella: ${folder}`],
        allowTitle: 'Avvia',
      },
      {
        client: 'interop',
        action: "rimuovere l'app «Demo»",
        details: [`La cartella ${folder} non viene toccata.`],
        allowTitle: 'Rimuovi',
      },
    ]);
  });
});
